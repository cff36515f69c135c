# Fails when an include runs against the direction of dependencies:
#  - a folder may include only headers of its own or of an earlier folder;
#    the folders, first to last, are listed below;
#  - inside engine/, a file may include only files of an earlier layer (or its
#    own header); the layers, first to last, are listed below too;
#  - what the forwarder and the launcher tool are built from (the Qt Core
#    side) includes nothing of the windows' side, which is listed below.
# A new engine file fails until it is given its place here.
#
# cmake -DSOURCE_DIR=<repository> -P checklayers.cmake

cmake_minimum_required(VERSION 3.16)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

# First to last. A file sees the headers of the files before it.
set(engine_order
  # free-standing helpers
  ratebudget latestrequest popupgate neterror devtoolsswitch popupplacement popuptitle renderermemory enginesettings enginesubprocess enginehelper pagezoom
  # what pages get in every frame
  scriptbridge pagedefaults
  # the page
  pagelog pagedialog pagepermissions pagehangwatch loadoutcome browserpage
  # the engine's start and the profile the pages run on
  simpleapp startengine
  # the view, and what it reports to
  browserview
  # the browser handle types
  browser
  # what the host widget hears
  cefwidgethandler
  # the browser client
  simplehandler
)

# The folders, first to last: a folder sees the ones before it.
set(folders platform host/launcher host/uicontrol channel engine ui app tools)
foreach(folder IN LISTS folders)
  file(GLOB headers RELATIVE "${SOURCE_DIR}/${folder}" "${SOURCE_DIR}/${folder}/*.h")
  foreach(header IN LISTS headers)
    set("owner_${header}" "${folder}")
  endforeach()
endforeach()

# The windows' side: whole folders, and the files of the mixed folders that
# belong to their GUI targets (platformgui, vlauncherimages, app).
set(gui_folders host/uicontrol engine ui)
set(gui_files
  platform/windowfront platform/windowstatewatch platform/windowsystembackend
  platform/x11windowsystem platform/waylandwindowsystem
  host/launcher/imagemanager host/launcher/vlauncherpixmap
  app/startup app/requestfile app/windowregistry app/windowlessquit
  # the entry the windows' library exports; its header is both sides' contract
  app/storeentry.cpp
)
# Files of the GUI folders that the Qt Core side may use.
set(core_files_in_gui_folders engine/enginesubprocess)

function(is_gui_side path out)
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(stem "${path}" NAME_WE)
  set(answer FALSE)
  set(key "${folder}/${stem}")
  if(folder IN_LIST gui_folders AND NOT key IN_LIST core_files_in_gui_folders)
    set(answer TRUE)
  elseif(key IN_LIST gui_files OR path IN_LIST gui_files)
    set(answer TRUE)
  endif()
  set(${out} ${answer} PARENT_SCOPE)
endfunction()

set(failures "")

function(includes_of file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# engine/
file(GLOB engine_files RELATIVE "${SOURCE_DIR}/engine" "${SOURCE_DIR}/engine/*.h" "${SOURCE_DIR}/engine/*.cpp")
foreach(file IN LISTS engine_files)
  get_filename_component(stem "${file}" NAME_WE)
  list(FIND engine_order "${stem}" rank)
  if(rank LESS 0)
    list(APPEND failures "engine/${file}: not in any layer")
    continue()
  endif()
  includes_of("${SOURCE_DIR}/engine/${file}" names)
  foreach(name IN LISTS names)
    set(folder "${owner_${name}}")
    if(folder STREQUAL "engine")
      get_filename_component(target "${name}" NAME_WE)
      list(FIND engine_order "${target}" target_rank)
      if(target_rank GREATER rank)
        list(APPEND failures "engine/${file}: includes ${name} of a later layer")
      endif()
    endif()
  endforeach()
endforeach()

# Every folder against the ones after it.
foreach(folder IN LISTS folders)
  list(FIND folders "${folder}" rank)
  file(GLOB files RELATIVE "${SOURCE_DIR}/${folder}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    includes_of("${SOURCE_DIR}/${folder}/${file}" names)
    foreach(name IN LISTS names)
      set(owner "${owner_${name}}")
      if(owner)
        list(FIND folders "${owner}" owner_rank)
        if(owner_rank GREATER rank)
          list(APPEND failures "${folder}/${file}: includes ${owner}/${name}")
        endif()
        is_gui_side("${folder}/${file}" includer_is_gui)
        is_gui_side("${owner}/${name}" included_is_gui)
        if(NOT includer_is_gui AND included_is_gui)
          list(APPEND failures "${folder}/${file}: the Qt Core side includes ${owner}/${name}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
list(LENGTH engine_files count)
message(STATUS "${count} engine files and every folder: every include runs one way")
