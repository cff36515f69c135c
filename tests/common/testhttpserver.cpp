/*
 * Serves HTTP from a QTcpServer on loopback. Each connection gets a readyRead handler that buffers
 * bytes until the header block ends, records the request, looks up its path in the route table,
 * and writes a fixed reply after the route's delay before closing the connection. Routes and the
 * counting and lookup of requests use the path without its query, while recorded requests keep the
 * query. Request bodies are never read.
 */
#include "testhttpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Unlisted codes get a generic phrase; clients go by the number.
    default: return "Status";
    }
}

QByteArray pathWithoutQuery(const QByteArray &path)
{
    // For example, "/popup-child?3" gives "/popup-child".
    const int question = path.indexOf('?');
    return question < 0 ? path : path.left(question);
}

} // namespace

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

bool TestHttpServer::start()
{
    // No port is named, so any free one is taken; port() reads it back.
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl TestHttpServer::url(const QString &path, const QString &host) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port()).arg(path));
}

QUrl TestHttpServer::closedAddress(const QString &path)
{
    // The server closes its port when it is destroyed on return; another process may take that
    // port in the meantime.
    TestHttpServer closed;
    return closed.start() ? closed.url(path) : QUrl();
}

void TestHttpServer::route(const QByteArray &path, const Response &response)
{
    m_routes.insert(path, response);
}

void TestHttpServer::redirect(const QByteArray &path, const QByteArray &location)
{
    Response response;
    response.status = 302;
    response.headers.insert("Location", location);
    route(path, response);
}

TestHttpServer::Request TestHttpServer::lastRequest(const QByteArray &path) const
{
    // Searches from the newest request backwards.
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        if (pathWithoutQuery(m_requests.at(i).path) == path)
            return m_requests.at(i);
    }
    return Request();
}

int TestHttpServer::requestCount(const QByteArray &path) const
{
    int count = 0;
    for (const Request &request : m_requests)
        count += pathWithoutQuery(request.path) == path ? 1 : 0;
    return count;
}

void TestHttpServer::onNewConnection()
{
    // One signal can stand for several connections, so all pending ones are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { serve(socket); });
        // The socket is freed once the peer closes or once our reply's disconnectFromHost()
        // completes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    // One request per connection is enough for the engine: we answer with
    // "Connection: close".
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // The partial header is kept in a property on the socket between readyRead calls, so each
    // connection buffers on its own.
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    // From here on, further bytes on this connection are ignored.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    // For example, "GET /fast?x HTTP/1.1" gives method "GET" and path "/fast?x"; missing parts
    // read as empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // Lines without a name before the colon are skipped; a repeated header name keeps its last
        // value.
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    m_requests << request;
    const QByteArray path = pathWithoutQuery(request.path);
    emit requestReceived(path);

    Response response;
    if (m_routes.contains(path)) {
        response = m_routes.value(path);
    } else {
        response.status = 404;
        response.body = "<html><body><h1>Not found</h1></body></html>";
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    // Route headers follow the fixed ones, so a route header named like a fixed one is sent twice.
    reply += "Content-Type: " + response.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (auto it = response.headers.constBegin(); it != response.headers.constEnd(); ++it)
        reply += it.key() + ": " + it.value() + "\r\n";
    reply += "\r\n" + response.body;

    // The client may close during the delay and the socket be deleted; the guard then turns the
    // write into nothing.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [guarded, reply]() {
        if (!guarded)
            return;
        guarded->write(reply);
        guarded->disconnectFromHost();
    });
}
