/*
 * A loopback HTTP/1.1 server whose answers a test chooses through a handler. It keeps every
 * request it got. Serve, on its own thread, accepts one connection at a time. ServeConnection
 * reads requests through ReadRequest, which shares a buffer so that bytes past one request are
 * kept. It records each request under the mutex and wakes WaitForRequests, then calls the handler
 * outside the lock and writes its answer. A stop pipe, written by the destructor, ends every
 * blocking wait: accept, reads, delays and hung answers.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarvo::testing {

// Ordering with strcasecmp makes header lookup ignore case. Header("content-length") finds
// "Content-Length".
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

struct FakeRequest {
  std::string method;
  std::string target;  // path and query
  std::map<std::string, std::string, CaseInsensitiveLess> headers;
  std::string body;
  // Requests sent on the same keep-alive connection share this number.
  int connection = 0;  // counts from 1 in the order the server accepted them

  std::string Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
};

struct FakeAnswer {
  int status = 200;
  std::string body;
  // The delay is waited out on the stop pipe, so destroying the server cuts it short and no answer
  // goes out.
  std::chrono::milliseconds delay{0};
  bool never_answer = false;  // holds the connection open until the server stops

  static FakeAnswer Of(int status, std::string body = {}) {
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
  }
  static FakeAnswer Hang() {
    FakeAnswer answer;
    answer.never_answer = true;
    return answer;
  }
};

// An HTTP/1.1 server on loopback, on a port the system picks, standing in
// for a sharing destination. It serves one connection at a time, as many
// requests on it as the client sends, on a thread of its own; the destructor
// ends even a request left unanswered.
class FakeHttpServer {
 public:
  using Handler = std::function<FakeAnswer(const FakeRequest&)>;

  // The zeroed sin_port asks the system for a free port, and getsockname reads back which one it
  // gave. Any failed step aborts the process.
  FakeHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || pipe(stop_pipe_) != 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  // The stop byte makes every poll in the server thread return, even mid-request. Joining before
  // closing means the thread never polls a closed descriptor.
  ~FakeHttpServer() {
    const char stop = 1;
    (void)!write(stop_pipe_[1], &stop, 1);
    thread_.join();
    close(listener_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
  }

  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }

  std::vector<FakeRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  int Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

  // Counts every request recorded so far, not only new ones. Returns false if the count is not
  // reached within the timeout.
  bool WaitForRequests(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
  }

 private:
  // Waits until the socket can be read or the server stops; true if readable.
  bool WaitReadable(int socket) const {
    pollfd fds[] = {{socket, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    // The stop pipe wins: if both are ready, this returns false and the socket is not read.
    return poll(fds, 2, -1) > 0 && fds[1].revents == 0 && fds[0].revents != 0;
  }

  void Serve() {
    while (WaitReadable(listener_)) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      int connection = 0;
      {
        std::lock_guard lock(mutex_);
        connection = ++connections_;
      }
      // The next client waits in the listen backlog until this connection ends.
      ServeConnection(client, connection);
      close(client);
    }
  }

  void ServeConnection(int client, int connection) {
    std::string buffer;
    while (std::optional<FakeRequest> request = ReadRequest(client, buffer)) {
      request->connection = connection;
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(*request);
        // Taking a copy of the handler under the lock, then calling it outside, lets a handler
        // call Requests or SetHandler without deadlock. A test waiting on WaitForRequests is woken
        // before the answer is sent. With no handler set, the answer is 200 with an empty body.
        handler = handler_;
      }
      arrived_.notify_all();
      const FakeAnswer answer = handler ? handler(*request) : FakeAnswer{};
      if (answer.never_answer) {
        // Reads and drops whatever the client sends until it hangs up or the server stops. It
        // never writes a reply.
        while (ReadSome(client, buffer)) {
        }
        return;
      }
      if (answer.delay.count() > 0) {
        pollfd stop{stop_pipe_[0], POLLIN, 0};
        // A nonzero poll result means the stop byte came in during the delay.
        if (poll(&stop, 1, static_cast<int>(answer.delay.count())) != 0) return;
      }
      // The reason phrase is left empty. Content-Length lets the client find the end of the body
      // on a kept-alive connection.
      if (!SendAll(client, "HTTP/1.1 " + std::to_string(answer.status) + " \r\nContent-Length: " +
                               std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body)) {
        return;
      }
    }
  }

  // One request from the connection, or nothing once it closes, carries
  // something other than HTTP (as a TLS handshake does) or the server stops.
  std::optional<FakeRequest> ReadRequest(int client, std::string& buffer) {
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadSome(client, buffer)) return std::nullopt;
      // ReadSome only returns true after appending at least one byte, so IsHttp never sees an
      // empty buffer.
      if (!IsHttp(buffer)) {
        // Real servers answer bytes they cannot read so, and hang up.
        SendAll(client, "HTTP/1.1 400 \r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return std::nullopt;
      }
    }
    FakeRequest request;
    std::string_view head(buffer.data(), head_end);
    std::string_view line = NextLine(head);
    const std::size_t method_end = line.find(' ');
    // "POST /up?x=1 HTTP/1.1" gives the method "POST" and the target "/up?x=1".
    const std::size_t target_end = line.find(' ', method_end + 1);
    request.method = line.substr(0, method_end);
    request.target = line.substr(method_end + 1, target_end - method_end - 1);
    while (!head.empty()) {
      line = NextLine(head);
      const std::size_t colon = line.find(':');
      // For "Content-Length:  12" the value becomes "12". Leading spaces are dropped and trailing
      // ones kept. A repeated header keeps its last value.
      std::string_view value = line.substr(colon + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      request.headers[std::string(line.substr(0, colon))] = value;
    }
    // Plus 4 also removes the blank line, so the buffer now starts at the body.
    buffer.erase(0, head_end + 4);

    // Clients that send this header hold back the body until they see 100 Continue, so it must go
    // out before the body is read.
    if (strcasecmp(request.Header("Expect").c_str(), "100-continue") == 0) {
      SendAll(client, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    // A missing or unreadable Content-Length gives 0, which means an empty body and no further
    // read.
    const std::size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    while (buffer.size() < length) {
      if (!ReadSome(client, buffer)) return std::nullopt;
    }
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return request;
  }

  static bool IsHttp(std::string_view start) {
    return start[0] >= 'A' && start[0] <= 'Z';  // a method name; TLS starts 0x16
  }

  static std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    // With no CRLF left, the rest is the last line and the text becomes empty, which ends the
    // header loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    return line;
  }

  // False when the client hangs up or the server stops.
  bool ReadSome(int client, std::string& buffer) const {
    if (!WaitReadable(client)) return false;
    char bytes[16 * 1024];
    const ssize_t count = recv(client, bytes, sizeof bytes, 0);
    if (count <= 0) return false;
    buffer.append(bytes, static_cast<std::size_t>(count));
    return true;
  }

  static bool SendAll(int client, std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL makes a closed peer give an error here rather than a SIGPIPE that would end
      // the test process.
      const ssize_t count = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (count <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
  }

  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;

  // Guards handler_, requests_ and connections_. It is mutable so the const getters can lock it.
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  Handler handler_;
  std::vector<FakeRequest> requests_;
  int connections_ = 0;
};

}  // namespace zarvo::testing
