// Load mode of the backend benchmark: the server program under sustained sales, a kill -9 and a
// restart, hostile connections, a sign-in flood and a catalogue load. It runs the program as a child
// process and speaks plain HTTP/1.1 over sockets, so any build of the program can be measured.
#include "backend/bench/load_bench.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// Based on the steady clock, so a change of the system time during a run cannot distort a latency
// or the length of a measuring loop.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Holds no lock: where several threads measure, each fills an object of its own, and merge() joins
// them after the threads have ended.
struct Figures
{
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void merge(const Figures &o) { ms.insert(ms.end(), o.ms.begin(), o.ms.end()); }
    // Takes the value at rank q times the count, rounded down and held to the last index. Of 5
    // values, 0.5 gives index 2, the middle one. With 100 values or fewer, 0.99 lands on the last
    // index, so the p99 equals the maximum; with 101 it is the second largest.
    double at(double q) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, size_t(q * double(s.size())))];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    QString line() const
    {
        return u"median %1 ms, p99 %2 ms, max %3 ms over %4"_s.arg(at(0.5), 0, 'f', 1)
            .arg(at(0.99), 0, 'f', 1)
            .arg(max(), 0, 'f', 1)
            .arg(ms.size());
    }
};

// One keep-alive HTTP/1.1 connection, optionally from a chosen loopback address.
class Conn
{
public:
    // Only stores the target. The connection is made by open(), or by the first request(), which
    // calls it when there is no socket.
    Conn(quint16 port, std::string source = {})
        : m_port(port)
        , m_source(std::move(source))
    { }
    ~Conn() { close(); }
    // The object owns its descriptor and closes it on destruction; a copy would close the same
    // number a second time.
    Conn(const Conn &) = delete;
    Conn &operator=(const Conn &) = delete;

    // Can be called repeatedly. The buffer is emptied with the socket, since bytes left from the
    // old connection would otherwise be taken for the start of a reply on the next one. A
    // descriptor of -1 is what makes request() connect again.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_buffer.clear();
    }

    // Drops a connection that is still open before making the new one. The timeouts turn a silent
    // server into a failed send or receive, so a client thread is not stuck in one such call for
    // longer than timeoutSeconds.
    bool open(int timeoutSeconds = 30)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        // TCP_NODELAY sends small segments at once; waiting to combine them would add a delay to
        // the measured latencies that is not the server's.
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval tv {timeoutSeconds, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (!m_source.empty()) {
            sockaddr_in local {};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, m_source.c_str(), &local.sin_addr);
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
                close();
                return false;
            }
        }
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(m_port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            close();
            return false;
        }
        return true;
    }

    int fd() const { return m_fd; }

    // One send may take only part of the data, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL makes writing to a closed connection return an error; the SIGPIPE raised
    // without it would end the whole benchmark. After a false result, part of the data may already
    // have gone out.
    bool sendAll(const std::string &data)
    {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    // Sends one request and reads its reply; gives the status, 0 when the connection failed.
    int request(const std::string &method, const std::string &path, const std::string &token,
                const std::string &contentType, const std::string &body, std::string *reply = nullptr)
    {
        // Two attempts at most. A failed send leads to the second one, and so does a missing reply
        // if this was the first attempt and no bytes were left over from before. The head is built
        // anew in each pass, and the latency a caller measures covers both.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !open())
                return 0;
            std::string head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            if (!token.empty())
                head += "Authorization: Bearer " + token + "\r\n";
            if (!contentType.empty())
                head += "Content-Type: " + contentType + "\r\n";
            // A length is announced for POST alone, so other methods have to be called with an
            // empty body; the server could not tell where a body without one ends.
            if (method == "POST")
                head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
            head += "\r\n";
            // A kept-alive connection the server has closed fails on first use; open a new one once.
            const bool fresh = m_buffer.empty() && attempt == 0;
            if (!sendAll(head + body)) {
                close();
                continue;
            }
            const int status = readReply(reply);
            if (status > 0)
                return status;
            close();
            if (!fresh)
                return 0;
        }
        return 0;
    }

    // Takes exactly one reply out of m_buffer and leaves what follows for the next call, as a
    // receive may bring in more than one. It does not depend on request(): hostileConnections()
    // and framing() send raw bytes and then call it directly. A result of 0 stands for a closed,
    // failed or timed-out connection, or for a head that is too short.
    int readReply(std::string *reply)
    {
        size_t end;
        while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos)
            if (!fill())
                return 0;
        const std::string head = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 4);
        // "HTTP/1.1 200" has 12 characters, the shortest head that holds a status; the code starts
        // at index 9.
        if (head.size() < 12)
            return 0;
        const int status = std::atoi(head.c_str() + 9);
        // Header names may come in any case, so the search runs on a lowered copy. The leading
        // line break in the pattern keeps it from matching inside another header's name, and 17 is
        // the length of that pattern, so the number is read from just behind the colon.
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        long long length = -1;
        if (const auto p = lower.find("\r\ncontent-length:"); p != std::string::npos)
            length = std::atoll(lower.c_str() + p + 17);
        const bool closes = lower.find("\r\nconnection: close") != std::string::npos;
        // Without a length the body extends to the end of the connection, so everything is read
        // until a receive fails and the buffer's size becomes the length. Chunked bodies are not
        // decoded.
        if (length < 0) {
            while (fill()) { }
            length = static_cast<long long>(m_buffer.size());
        }
        while (static_cast<long long>(m_buffer.size()) < length)
            if (!fill())
                return 0;
        if (reply)
            *reply = m_buffer.substr(0, size_t(length));
        m_buffer.erase(0, size_t(length));
        // Closing at once lets the next request() start on a new connection, where it would
        // otherwise use up its first attempt on one the server is about to end.
        if (closes)
            close();
        return status;
    }

private:
    // Zero bytes mean that the peer has closed, a negative count an error or an expired timeout;
    // callers treat them alike, as the end of what can be read.
    bool fill()
    {
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, size_t(n));
        return true;
    }

    quint16 m_port;
    std::string m_source;
    int m_fd = -1;
    std::string m_buffer;
};

std::string api(const char *areaScript)
{
    return std::string("/backend/public/") + areaScript + ".php";
}

// The values can be whole JSON documents, so separators inside them must be encoded: the pair a
// and 1&2 becomes a=1%262.
std::string formEncode(const std::vector<std::pair<std::string, std::string>> &fields)
{
    std::string out;
    for (const auto &[k, v] : fields) {
        if (!out.empty())
            out += '&';
        out += QUrl::toPercentEncoding(QString::fromStdString(k)).toStdString() + '='
            + QUrl::toPercentEncoding(QString::fromStdString(v)).toStdString();
    }
    return out;
}

const std::string formType = "application/x-www-form-urlencoded";
const std::string jsonType = "text/plain; charset=utf-8";
// Used both for registering the first shop and by signInFlood(), so the flood tries wrong
// passwords on an account that exists.
const std::string benchEmail = "load@bench.example";
const std::string benchPassword = "load-bench-password";

// Wraps one child process that can be started again on the same data file after kill() or stop().
// The port is requested as 0 and read back at each start, so it can differ after a restart:
// connections must be made from the current value of port, never from one kept earlier.
struct Server
{
    QString program;
    QString dataFile;
    QProcess process;
    quint16 port = 0;

    // Starts the program and gives the time until its port line, in ms; negative when it failed.
    double start()
    {
        process.setProgram(program);
        process.setArguments({u"--port"_s, u"0"_s, u"--data"_s, dataFile});
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setReadChannel(QProcess::StandardOutput);
        // Errors go to a file beside the data, so the first line on standard output can be read as
        // the port. Appending keeps the messages from before a restart.
        process.setStandardErrorFile(QFileInfo(dataFile).dir().filePath(u"server.err"_s), QIODevice::Append);
        QElapsedTimer t;
        t.start();
        process.start();
        if (!process.waitForStarted(10'000))
            return -1;
        // A wait of 100 ms that brings nothing is normal while the program is still preparing;
        // only its end or the limit of 120 s stops the loop. After the limit readLine() has no
        // number to give, the port becomes 0 and the result is negative.
        while (!process.canReadLine() && t.elapsed() < 120'000)
            if (!process.waitForReadyRead(100) && process.state() != QProcess::Running)
                return -1;
        port = quint16(process.readLine().trimmed().toUInt());
        return port ? double(t.nsecsElapsed()) / 1e6 : -1;
    }
    // On Unix this is SIGKILL, which leaves the program no chance to finish its work. Waiting for
    // its end matters because a QProcess cannot be started again while it still runs.
    void kill()
    {
        process.kill();
        process.waitForFinished(10'000);
    }
    // Asks for an orderly end first and resorts to kill() if the program is still there after 10
    // s.
    void stop()
    {
        process.terminate();
        if (!process.waitForFinished(10'000))
            kill();
    }
    // Resident memory now and at its peak, in MB.
    std::pair<double, double> memory() const
    {
        // Linux gives these values in kB: a line with 20480 kB becomes 20 MB. The peak covers the
        // process's whole life, so it never falls between two readings. Both figures stay 0 if the
        // file cannot be opened.
        QFile f(u"/proc/%1/status"_s.arg(process.processId()));
        double rss = 0, hwm = 0;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
                if (line.startsWith("VmHWM:"))
                    hwm = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
            }
        return {rss, hwm};
    }
    // SQLite names its write-ahead log after the database with -wal appended. A log that does not
    // exist counts as 0 bytes.
    qint64 walBytes() const { return QFileInfo(dataFile + u"-wal"_s).size(); }
};

// Text that is not a JSON object gives an empty object, so callers see a failure as a missing
// value: success reads as false and a token as empty.
QJsonObject parse(const std::string &body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// Builds the multipart body by hand: each part opens with two dashes and the boundary, and the end
// has two more dashes after it. The boundary must therefore not occur in a value. Any failure
// comes back as an empty token.
std::string registerShop(quint16 port, const std::string &email)
{
    const std::string boundary = "----loadbench";
    std::string body;
    const std::vector<std::pair<std::string, std::string>> fields
        = {{"gym_name", "load"},      {"gym_address", "null"}, {"user_name", "load"},
           {"user_email", email},     {"user_phone", "null"},  {"user_password", benchPassword},
           {"user_country", "egypt"}, {"user_currency", "EGP"}};
    for (const auto &[k, v] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v
            + "\r\n";
    body += "--" + boundary + "--\r\n";
    Conn c(port);
    std::string reply;
    c.request("POST", api("auth/register"), {}, "multipart/form-data; boundary=" + boundary, body, &reply);
    return parse(reply).value(u"user_token"_s).toString().toStdString();
}

// Sends up to 5000 products at a time, so 20,000 take four requests, and stops at the first one
// that is not both answered with 200 and marked as successful. The position in this sequence,
// counted from 1, is the product number that saleBody() works with.
bool addProducts(quint16 port, const std::string &token, int count, int quota)
{
    Conn c(port);
    for (int done = 0; done < count;) {
        QJsonArray chunk;
        for (int i = 0; i < 5000 && done < count; ++i, ++done)
            chunk.append(QJsonObject {{u"product_name"_s, u"منتج رقم %1"_s.arg(done + 1)},
                                      {u"product_code"_s, u"L%1"_s.arg(done + 1, 6, 10, QLatin1Char('0'))},
                                      {u"product_cost"_s, u"%1.0"_s.arg(5 + done % 90)},
                                      {u"product_price"_s, u"%1.5"_s.arg(8 + done % 120)},
                                      {u"product_category"_s, u"قسم %1"_s.arg(done % 25)},
                                      {u"product_quota"_s, QString::number(quota)}});
        std::string reply;
        const std::string body
            = formEncode({{"products", QJsonDocument(chunk).toJson(QJsonDocument::Compact).toStdString()}});
        if (c.request("POST", api("products/add_product_bulk"), token, formType, body, &reply) != 200
            || !parse(reply).value(u"success"_s).toBool())
            return false;
    }
    return true;
}

// Repeats the price formula of addProducts(), where done is id - 1; the two must change together,
// or the totals of the sales no longer match the stored prices. Product 50 costs 8 + 49 + 0.5 =
// 57.5, and product 121 is back at 8.5.
double unitPrice(int id)
{
    return 8 + (id - 1) % 120 + 0.5;
}

} // namespace

// The lines name products by their number within the shop, and firstId turns these into ids: with
// firstId 20001, number 3 becomes 20003. This needs ids that run without gaps in the order of
// filling. Price and cost follow from the number, not the id.
std::string saleBody(const std::vector<std::pair<int, int>> &lines, int firstId)
{
    QJsonArray items;
    double total = 0;
    for (const auto &[number, qty] : lines) {
        const double price = unitPrice(number);
        const int id = firstId + number - 1;
        items.append(QJsonObject {{u"item_cost"_s, 5.0 + (number - 1) % 90},
                                  {u"item_price"_s, price},
                                  {u"item_quantity"_s, qty},
                                  {u"item_productId"_s, id},
                                  {u"item_totalPrice"_s, price * qty}});
        total += price * qty;
    }
    // The whole sum is paid in cash, so cash and price agree: one of product 1 and two of product
    // 2 give 8.5 + 2 * 9.5, sent as "27.50". The items are serialised first and travel as a string
    // inside the outer JSON, not as a nested array.
    const QJsonObject body {
        {u"transaction_price"_s, QString::number(total, 'f', 2)},
        {u"transaction_bankAmount"_s, u"0.00"_s},
        {u"transaction_cashAmount"_s, QString::number(total, 'f', 2)},
        {u"transaction_comment"_s, QJsonValue::Null},
        {u"transaction_clientId"_s, u"0"_s},
        {u"transaction_type"_s, u"sale"_s},
        {u"transaction_createdBy"_s, u"1"_s},
        {u"transaction_items"_s, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// A thread that repeats a request for a while and keeps each latency.
template<typename Fn> std::thread repeat(std::atomic<bool> &stop, Figures &figures, Fn fn)
{
    return std::thread([&stop, &figures, fn]() mutable {
        while (!stop.load()) {
            const auto t = Clock::now();
            if (fn())
                figures.add(msSince(t));
        }
    });
}

constexpr int catalogueSize = 20'000;
// Also the starting point of the stock check after the restart, where a product's remaining quota
// must be this number less the pieces sold.
constexpr int initialQuota = 1'000'000;

// Sustained sales by 32 clients: the log's size, then kill -9 and a restart with every acknowledged
// sale present and the stock exact. A refused or failed sale counts in the latency like an accepted
// one, and is counted; the sales cut off by the kill itself are counted apart.
void salesAndRestart(Server &server, const std::string &token, int seconds)
{
    std::atomic<bool> stop {false};
    // Tells the failures caused by the kill from those under normal load. It has to be set before
    // the process dies, or sales cut off by the kill would be counted as failed.
    std::atomic<bool> killing {false};
    std::atomic<int> failed {0};
    std::atomic<int> cutByKill {0};
    std::mutex lock;
    std::set<qint64> acknowledged;
    // Sized before the threads start and indexed by client, so each thread writes to its own
    // element without a lock; acknowledged is shared and needs one.
    std::vector<Figures> latency(32);
    std::vector<std::thread> clients;
    for (int n = 0; n < 32; ++n)
        clients.emplace_back([&, n] {
            Conn c(server.port);
            // A seed per client gives each its own sequence of products, and the same sequence in
            // the next run.
            std::mt19937 rng(unsigned(n + 1));
            std::uniform_int_distribution<int> pick(1, catalogueSize);
            while (!stop.load()) {
                std::string reply;
                const auto t = Clock::now();
                const int status
                    = c.request("POST", api("cashier/create_transaction"), token, jsonType,
                                saleBody({{pick(rng), 1}, {pick(rng), 2}, {pick(rng), 1}}), &reply);
                const QJsonObject o = status ? parse(reply) : QJsonObject();
                const bool ok = status == 200 && o.value(u"success"_s).toBool();
                // Tested before the latency is stored, so a sale cut off by the kill does not
                // enter the figures. A sale confirmed while the kill is under way still goes on to
                // be recorded as acknowledged.
                if (!ok && killing.load()) {
                    ++cutByKill;
                    break;
                }
                latency[size_t(n)].add(msSince(t));
                if (!ok) {
                    ++failed;
                    continue;
                }
                // Locked after the latency has been taken, so waiting for other clients does not
                // count as the server's time. An id enters the set only once its success has been
                // received, which is what obliges the server to still have it after the kill.
                const std::lock_guard<std::mutex> g(lock);
                acknowledged.insert(o.value(u"transaction_id"_s).toInteger());
            }
        });
    qint64 maxWal = 0;
    const auto begun = Clock::now();
    // The log's size is sampled every 50 ms, so the reported maximum is the largest sample; a
    // shorter peak in between can go unseen.
    while (msSince(begun) < seconds * 1000.0) {
        maxWal = std::max(maxWal, server.walBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double elapsed = msSince(begun) / 1000.0;
    // Killed while the sales still go on.
    killing = true;
    // The order matters: killing is set already and stop is not, so the clients are still sending
    // when the process ends. Once they are joined, their figures and the set can be read without
    // the lock.
    server.kill();
    stop = true;
    for (auto &t : clients)
        t.join();
    Figures all;
    for (const auto &f : latency)
        all.merge(f);
    std::printf(
        "sustained sales: 32 clients for %d s: %zu sales acknowledged (%.0f sales/s), %d failed, %d cut "
        "off by the kill; log at most %.1f MB; every sale, failed ones included, %s\n",
        seconds, acknowledged.size(), double(acknowledged.size()) / elapsed, failed.load(), cutByKill.load(),
        double(maxWal) / 1e6, qPrintable(all.line()));
    // Read between the kill and the new start, because opening the database again can shrink or
    // remove the log.
    const qint64 walAtKill = server.walBytes();

    const double ready = server.start();
    std::printf("restart after kill -9 (log %.1f MB): ready in %.0f ms\n", double(walAtKill) / 1e6, ready);
    if (ready < 0)
        return;

    Conn c(server.port);
    std::string reply;
    c.request("GET", api("cashier/show_transactions"), token, {}, {}, &reply);
    // Adds up the sales the server has stored, not those acknowledged: a sale may have been saved
    // although the kill took its reply. The stock has to agree with what is stored, such sales
    // included.
    std::map<int, qint64> sold;
    std::set<qint64> present;
    for (const QJsonValue &v : parse(reply).value(u"transactions"_s).toArray()) {
        const QJsonObject t = v.toObject();
        present.insert(t.value(u"transaction_id"_s).toInteger());
        for (const QJsonValue &i : t.value(u"items"_s).toArray())
            sold[i.toObject().value(u"item_productId"_s).toInt()]
                += i.toObject().value(u"item_quantity"_s).toInteger();
    }
    // Compares in one direction only. Stored sales without an acknowledgement are allowed; an
    // acknowledged one that is not stored is a loss.
    size_t missing = 0;
    for (const qint64 id : acknowledged)
        missing += present.count(id) ? 0 : 1;
    c.request("GET", api("products/show_products"), token, {}, {}, &reply);
    int wrongStock = 0;
    for (const QJsonValue &v : parse(reply).value(u"products"_s).toArray()) {
        const QJsonObject p = v.toObject();
        const int id = p.value(u"product_id"_s).toInt();
        // A product that was never sold gets a zero from the map and must still have its full
        // quota. One sold three times over must stand at 999,997.
        if (p.value(u"product_quota"_s).toInteger() != initialQuota - sold[id])
            ++wrongStock;
    }
    std::printf("after restart: %zu transactions stored, %zu acknowledged sales missing, %d products with "
                "wrong stock\n",
                present.size(), missing, wrongStock);
}

// Peers that never finish a request: partial large bodies and a huge header line, unauthenticated.
void hostileConnections(Server &server)
{
    const auto [before, peakBefore] = server.memory();
    std::vector<std::unique_ptr<Conn>> conns;
    const std::string chunk(1 << 20, 'a');
    int refusedEarly = 0;
    for (int i = 0; i < 100; ++i) {
        // Each from an address of its own, so limits per address do not turn them away. Half announce
        // 20 MB to the bulk import without a token, half a sign-up just under its limit; each sends all
        // but the last bytes, as far as the server takes them in within a short while.
        auto c = std::make_unique<Conn>(server.port, "127.0.1." + std::to_string(i + 1));
        if (!c->open(2))
            continue;
        const bool bulk = i % 2 == 0;
        const size_t announced = bulk ? 20u * 1024 * 1024 : 2'200'000u;
        std::string head = std::string("POST ")
            + (bulk ? api("products/add_product_bulk") : api("auth/register"))
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            + (bulk ? formType : std::string("multipart/form-data; boundary=x"))
            + "\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n";
        if (!c->sendAll(head)) {
            ++refusedEarly;
            continue;
        }
        // The head went out on a blocking socket; from here on a server that stops reading must
        // not hold up the loop. A full socket buffer now gives EAGAIN, and the peer waits 2 ms and
        // tries again until its 300 ms are over.
        const int fd = c->fd();
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        size_t sent = 0;
        const auto t = Clock::now();
        while (sent + 100 < announced && msSince(t) < 300) {
            // Holds back the last 100 bytes, so the announced length is never reached and the
            // request stays incomplete. For 2,200,000 bytes that is at most two full chunks of
            // 1,048,576 and then 102,748.
            const size_t want = std::min(chunk.size(), announced - 100 - sent);
            const ssize_t n = ::send(fd, chunk.data(), want, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Keeping the object keeps the socket open, so the server has to go on holding the
        // unfinished request while its memory is read.
        conns.push_back(std::move(c));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto [held, peak] = server.memory();
    // Someone else's request meanwhile.
    Figures config;
    // Connects from the default address with a complete request, to show what an ordinary client
    // experiences while the unfinished ones are held. Only answers with 200 enter the figures.
    Conn other(server.port);
    for (int i = 0; i < 20; ++i) {
        const auto t = Clock::now();
        if (other.request("POST", api("app/configs"), {}, formType, "platform=desktop&user_version=1.0.0")
            == 200)
            config.add(msSince(t));
    }
    // The destructors close all the sockets here; the pause after it gives the server time to
    // notice before its memory is read again.
    conns.clear();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto [after, peakAfter] = server.memory();
    std::printf(
        "100 hostile unauthenticated connections with partial bodies: server %.0f MB before, %.0f MB held "
        "(peak %.0f MB), %.0f MB after they closed; configuration %s\n",
        before, held, peak, after, qPrintable(config.line()));

    // One header line of 20 MB.
    Conn big(server.port, "127.0.1.200");
    std::string status = "dropped";
    if (big.open(10)) {
        const std::string head = "GET " + api("app/configs") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ";
        bool sent = big.sendAll(head);
        for (int i = 0; sent && i < 20; ++i)
            sent = big.sendAll(chunk);
        sent = sent && big.sendAll("\r\n\r\n");
        std::string reply;
        // Read even when sending broke off, because a server may answer and stop reading before
        // the whole line has arrived. A code of 0 leaves the outcome as dropped.
        const int code = big.readReply(&reply);
        if (code > 0)
            status = "answered with " + std::to_string(code);
    }
    std::printf("a 20 MB header line: %s; server now %.0f MB\n", status.c_str(), server.memory().first);
    Q_UNUSED(peakBefore);
    Q_UNUSED(peakAfter);
}

// Peers that send pipelined catalogue requests and never read the replies.
void nonReadingPeers(Server &server, const std::string &token)
{
    const double before = server.memory().first;
    std::vector<std::unique_ptr<Conn>> conns;
    // All 40 requests are sent as one block without waiting for a reply, so the server can have
    // many large answers due to a single peer at once.
    std::string requests;
    for (int i = 0; i < 40; ++i)
        requests += "GET " + api("products/show_products")
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    for (int i = 0; i < 50; ++i) {
        auto c = std::make_unique<Conn>(server.port, "127.0.2." + std::to_string(i + 1));
        if (!c->open(2))
            continue;
        // A small receive buffer leaves little room on the peer's side, so replies that are not
        // read pile up at the server, where the memory reading can show them.
        const int small = 4096;
        ::setsockopt(c->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        c->sendAll(requests);
        conns.push_back(std::move(c));
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    Figures catalogue;
    Conn other(server.port);
    for (int i = 0; i < 5; ++i) {
        const auto t = Clock::now();
        if (other.request("GET", api("products/show_products"), token, {}, {}) == 200)
            catalogue.add(msSince(t));
    }
    // Taken while the peers are still connected and after the other client's fetches; clearing the
    // list first would measure the memory after release.
    const double held = server.memory().first;
    conns.clear();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("50 peers with 40 pipelined catalogue requests, never read: server %.0f MB before, %.0f MB "
                "held, %.0f MB after; another client's catalogue %s\n",
                before, held, server.memory().first, qPrintable(catalogue.line()));
}

// Sixteen clients sending wrong passwords while another reads the configuration.
void signInFlood(Server &server, int seconds)
{
    std::atomic<bool> stop {false};
    std::atomic<int> attempts {0};
    std::atomic<int> slowed {0};
    std::vector<std::thread> flood;
    for (int n = 0; n < 16; ++n)
        flood.emplace_back([&, n] {
            // Each client has its own source address, so a limit that counts by address sees 16
            // separate peers.
            Conn c(server.port, "127.0.3." + std::to_string(n + 1));
            while (!stop.load()) {
                std::string reply;
                const int status = c.request(
                    "POST", api("auth/login"), {}, formType,
                    formEncode({{"user_email", benchEmail}, {"user_password", "wrong-" + std::to_string(n)}}),
                    &reply);
                // Counts attempts that got no reply as well. Status 429 is HTTP's Too Many
                // Requests, so slowed is the part the server turned away for their number.
                ++attempts;
                if (status == 429)
                    ++slowed;
                // Without a reply the loop would spin on failing connections, so it pauses
                // briefly.
                if (status == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    Figures config;
    Conn c(server.port);
    const auto begun = Clock::now();
    // The calling thread plays the ordinary client, pausing 20 ms between requests so that it adds
    // little load of its own. The flood goes on until this loop ends.
    while (msSince(begun) < seconds * 1000.0) {
        const auto t = Clock::now();
        if (c.request("POST", api("app/configs"), {}, formType, "platform=desktop&user_version=1.0.0") == 200)
            config.add(msSince(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    for (auto &t : flood)
        t.join();
    std::printf("sign-in flood: 16 clients, %d wrong sign-ins (%d refused as too many); configuration %s\n",
                attempts.load(), slowed.load(), qPrintable(config.line()));
}

// A till selling one sale each 10 ms for a while; the latency of each, a failed one included.
struct TillSales
{
    Figures latency;
    int accepted = 0;
    int failed = 0;
    double seconds = 0;
    // Divides by seconds, so it is meant for the finished result of tillSales(), which sets that
    // value last.
    QString line() const
    {
        return u"%1 accepted (%2 sales/s), %3 failed; every sale %4"_s.arg(accepted)
            .arg(double(accepted) / seconds, 0, 'f', 1)
            .arg(failed)
            .arg(latency.line());
    }
};

// The generator is passed by reference, so a second call continues the sequence of products and
// does not sell the first ones again. The connection is the caller's too and stays open from one
// call to the next.
TillSales tillSales(Conn &till, const std::string &token, int firstId, int seconds, std::mt19937 &rng)
{
    TillSales sales;
    std::uniform_int_distribution<int> pick(1, catalogueSize);
    const auto begun = Clock::now();
    while (msSince(begun) < seconds * 1000.0) {
        std::string reply;
        const auto t = Clock::now();
        const int status
            = till.request("POST", api("cashier/create_transaction"), token, jsonType,
                           saleBody({{pick(rng), 1}, {pick(rng), 1}, {pick(rng), 1}}, firstId), &reply);
        sales.latency.add(msSince(t));
        if (status == 200 && parse(reply).value(u"success"_s).toBool())
            ++sales.accepted;
        else
            ++sales.failed;
        // The pause comes on top of each sale's own time, so the rate stays below 100 sales per
        // second however fast the server is; the latencies are the figure to compare.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sales.seconds = msSince(begun) / 1000.0;
    return sales;
}

// Four clients fetching the whole catalogue while a till sells, after the till alone for as long
// (what the machine itself gives, to compare with). The fetching clients run at the sellers' priority.
void catalogueLoad(Server &server, const std::string &token, int seconds)
{
    std::string first;
    Conn till(server.port);
    till.request("GET", api("products/show_products"), token, {}, {}, &first);
    // This shop was filled second, so its ids need not start at 1. The first product listed is
    // taken as number 1, which needs a list that begins with the product added first.
    const int firstId
        = parse(first).value(u"products"_s).toArray().first().toObject().value(u"product_id"_s).toInt();
    std::mt19937 rng(7);
    const TillSales alone = tillSales(till, token, firstId, seconds, rng);

    std::atomic<bool> stop {false};
    std::vector<Figures> fetches(4);
    std::atomic<int> failedFetches {0};
    std::vector<std::thread> readers;
    std::atomic<qint64> size {0};
    const auto begun = Clock::now();
    for (int n = 0; n < 4; ++n)
        readers.emplace_back([&, n] {
            Conn c(server.port);
            while (!stop.load()) {
                std::string reply;
                const auto t = Clock::now();
                const int status = c.request("GET", api("products/show_products"), token, {}, {}, &reply);
                // A fetch that fails after the end was signalled is left out; one that succeeds
                // then still counts, and the elapsed time below covers it.
                if (stop.load() && status != 200)
                    break;
                fetches[size_t(n)].add(msSince(t));
                if (status == 200)
                    size = qint64(reply.size());
                else
                    ++failedFetches;
            }
        });
    // Sells on the calling thread while the readers run, and only its end stops them, so every one
    // of these sales competes with the fetches.
    const TillSales sales = tillSales(till, token, firstId, seconds, rng);
    stop = true;
    for (auto &t : readers)
        t.join();
    const double elapsed = msSince(begun) / 1000.0;
    Figures all;
    for (const auto &f : fetches)
        all.merge(f);
    // The latencies include failed fetches, so these are taken off before the rates are worked
    // out. 300 good fetches of 4 MB in 10 s would give 30 per second and 120 MB/s.
    const double fetched = double(all.ms.size() - size_t(failedFetches.load()));
    std::printf("sale alone: %s\n", qPrintable(alone.line()));
    std::printf(
        "catalogue load: 4 clients fetching %d products (%.1f MB): %.0f catalogues (%.1f/s, %.0f MB/s), "
        "%d failed, every fetch %s; sale meanwhile: %s\n",
        catalogueSize, double(size.load()) / 1e6, fetched, fetched / elapsed,
        fetched * double(size.load()) / 1e6 / elapsed, failedFetches.load(), qPrintable(all.line()),
        qPrintable(sales.line()));
}

// Requests whose framing is conflicting or malformed; each should be refused with 400.
void framing(Server &server)
{
    // Ends without the blank line that closes the headers, so that each case can add its own
    // framing headers first.
    const std::string head = "POST " + api("app/configs")
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    const std::string body = "platform=desktop&user_version=1.0.0";
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // The body has 35 bytes. In the first case a second header says 5, and a server that believed
    // it would take the other 30 bytes for the start of the next request. The second case repeats
    // the same length, and the third gives a length together with chunked coding.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"two Content-Length", head + length + "Content-Length: 5\r\n\r\n" + body},
        {"two equal Content-Length", head + length + length + "\r\n" + body},
        {"Content-Length with chunked", head + length + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"an encoding other than chunked", head + "Transfer-Encoding: gzip\r\n\r\n" + body},
    };
    std::string line;
    for (const auto &[name, request] : cases) {
        // Each case gets a new connection, as after bad framing the two sides may disagree on
        // where the next message starts. The raw calls are used because request() would add
        // headers of its own and might send the case twice.
        Conn c(server.port);
        std::string outcome = "no reply";
        if (c.open(3) && c.sendAll(request)) {
            std::string reply;
            if (const int status = c.readReply(&reply))
                outcome = std::to_string(status);
        }
        line += (line.empty() ? "" : ", ") + name + " " + outcome;
    }
    std::printf("framing: %s\n", line.c_str());
}

} // namespace

int runLoadBench(const QStringList &args, const QString &defaultProgram)
{
    QString program = defaultProgram;
    int seconds = 20;
    QStringList only; // sales, catalogue, flood, hostile, framing, peers; empty: all
    // Stopping one short of the end means that a value can be read behind each option; an option
    // in last place has none and is passed over. If an option is repeated, the last one counts.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--server"_s)
            program = args.at(i + 1);
        if (args.at(i) == u"--seconds"_s)
            seconds = args.at(i + 1).toInt();
        if (args.at(i) == u"--only"_s)
            only = args.at(i + 1).split(u',');
    }
    auto wanted = [&only](const QString &name) {
        return only.isEmpty() || only.contains(name);
    };
    // Declared before the server, so it is destroyed after it: the process object is gone before
    // the directory with its database is removed.
    QTemporaryDir dir;
    Server server;
    server.program = program;
    server.dataFile = dir.filePath(u"load.sqlite"_s);
    if (server.start() < 0) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(program));
        return 1;
    }
    // One shop for the sustained sales, one whose catalogue has no history yet for the catalogue load.
    const std::string token = registerShop(server.port, benchEmail);
    // Its token is used after salesAndRestart() has killed and restarted the server, so the
    // sign-in has to outlast the restart.
    const std::string catalogueToken = registerShop(server.port, "catalogue@bench.example");
    if (token.empty() || catalogueToken.empty()
        || !addProducts(server.port, token, catalogueSize, initialQuota)
        || !addProducts(server.port, catalogueToken, catalogueSize, initialQuota)) {
        std::fprintf(stderr, "could not fill the shops\n");
        return 1;
    }
    std::printf("server %s, two shops of %d products\n", qPrintable(program), catalogueSize);
    // Standard output is buffered when it goes to a file or a pipe; flushing after each part shows
    // the results so far even if a later part does not finish.
    std::fflush(stdout);
    // May leave the server on another port, which is why the parts below take the Server object
    // and open their own connections from it.
    if (wanted(u"sales"_s))
        salesAndRestart(server, token, seconds);
    std::fflush(stdout);
    if (wanted(u"catalogue"_s))
        catalogueLoad(server, catalogueToken, 10);
    std::fflush(stdout);
    if (wanted(u"flood"_s))
        signInFlood(server, 10);
    std::fflush(stdout);
    if (wanted(u"hostile"_s))
        hostileConnections(server);
    std::fflush(stdout);
    if (wanted(u"framing"_s))
        framing(server);
    std::fflush(stdout);
    if (wanted(u"peers"_s))
        nonReadingPeers(server, catalogueToken);
    std::fflush(stdout);
    server.stop();
    return 0;
}
