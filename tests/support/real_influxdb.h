/*
 * Runs a real InfluxDB server for tests. The constructor takes two loopback ports from FreePort
 * and writes a config that binds HTTP and RPC to them and keeps meta, data and WAL under the given
 * folder. Start launches influxd and polls /ping until it answers, and only then do Query and Rows
 * have a server to talk to. Those calls send InfluxQL through a curl-backed client with
 * form-encoded bodies. Stop, which the destructor also runs, asks the process to end and kills it
 * if it lingers.
 */
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "share/http_client.h"
#include "share/share_requests.h"

namespace zarvo::testing {

// A loopback port free when asked.
inline int FreePort() {
  // Binding to port 0 lets the system choose a free port, and getsockname reads back which one it
  // chose.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  // sin_port is in network byte order, so it is converted before being returned as a plain number.
  return ntohs(address.sin_port);
}

// A real InfluxDB 1.x, started by the test on loopback with its data in the
// test's folder; every wait is bounded.
class InfluxDb {
 public:
  // Bounds every wait here: process start, readiness polling, and each stage of stopping.
  static constexpr int kWaitMs = 20'000;

  explicit InfluxDb(const std::filesystem::path& folder)
      : config_(folder / "influxdb.conf"), http_port_(FreePort()) {
    // The RPC bind address is given its own free port as well, apart from the HTTP one.
    const int rpc_port = FreePort();
    std::ofstream(config_) << "reporting-disabled = true\n"
                           << "bind-address = \"127.0.0.1:" << rpc_port << "\"\n"
                           << "[meta]\n  dir = \"" << (folder / "meta").string() << "\"\n"
                           << "[data]\n  dir = \"" << (folder / "data").string() << "\"\n"
                           << "  wal-dir = \"" << (folder / "wal").string() << "\"\n"
                           << "  query-log-enabled = false\n"
                           << "[monitor]\n  store-enabled = false\n"
                           << "[http]\n  bind-address = \"127.0.0.1:" << http_port_ << "\"\n"
                           << "  log-enabled = false\n";
  }
  ~InfluxDb() { Stop(); }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(http_port_); }

  bool Start() {
    // The program is found by name, so influxd must be on the PATH or Start returns false.
    process_.start(QStringLiteral("influxd"), {"-config", QString::fromStdString(config_)});
    if (!process_.waitForStarted(kWaitMs)) return false;
    // The server is ready only once /ping answers 204. Until then each poll gets some other
    // status, and after kWaitMs Start gives up and returns false.
    return QTest::qWaitFor(
        [&] { return Send(HttpRequest::Method::kGet, "/ping", "").status == 204; }, kWaitMs);
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // Ask politely first, and kill only when it has not exited within the wait. The second wait
    // reaps the process after a kill.
    process_.terminate();
    if (!process_.waitForFinished(kWaitMs)) process_.kill();
    process_.waitForFinished(kWaitMs);
  }

  HttpAnswer Query(const std::string& query) {
    // Every query goes to database zarvo as a POST form body, with q holding the form-encoded
    // InfluxQL.
    return Send(HttpRequest::Method::kPost, "/query?db=zarvo", "q=" + FormEncoded(query));
  }

  // The rows of a query's one series: each row's values by column name.
  std::vector<QJsonObject> Rows(const std::string& query) {
    const HttpAnswer answer = Query(query);
    // Only results[0].series[0] is read. A missing key yields an empty object or array, so an
    // error answer or an empty result comes back as no rows rather than a crash.
    const QJsonObject series = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body))
                                   .object()["results"]
                                   .toArray()[0]
                                   .toObject()["series"]
                                   .toArray()[0]
                                   .toObject();
    std::vector<QJsonObject> rows;
    const QJsonArray columns = series["columns"].toArray();
    for (const QJsonValue& values : series["values"].toArray()) {
      QJsonObject row;
      // Pairs values with columns by position. For example, columns [time, v] and values [[t,
      // 6.01]] give one row {time: t, v: 6.01}.
      for (int i = 0; i < columns.size(); ++i) row[columns[i].toString()] = values.toArray()[i];
      rows.push_back(row);
    }
    return rows;
  }

 private:
  HttpAnswer Send(HttpRequest::Method method, const std::string& path, const std::string& body) {
    HttpRequest request;
    request.method = method;
    request.url = Url() + path;
    request.content_type = "application/x-www-form-urlencoded";
    request.body = body;
    // Each request is bounded on its own, so one hung call cannot outlast the readiness wait.
    request.timeout = std::chrono::seconds(5);
    return client_->Send(request);
  }

  std::filesystem::path config_;
  int http_port_;
  QProcess process_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
};

}  // namespace zarvo::testing
