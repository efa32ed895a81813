/*
 * Drives the curl-backed HTTP client against a local fake server and a port that refuses
 * connections, checking what goes out on the wire and what comes back. The small builders at the
 * top assemble HttpRequest values, and each test sends them through MakeCurlHttpClient()->Send.
 * The fake records every request it takes, so tests read the method, target, headers and body back
 * from server.Requests(). Failures are judged by HttpAnswer's status, error text and failure kind,
 * with status 0 meaning no HTTP answer arrived. One test runs Send on another thread to show that
 * Abort ends a request in flight and every later one.
 */
#include "share/http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <string_view>

#include "support/fake_http_server.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeRequest;

// Holds a colon and a blank, so the Basic credentials must carry it unaltered, and the failure
// tests can search every error text for it.
constexpr char kPassword[] = "pa:ss word";

HttpRequest Post(std::string url, std::string body) {
  HttpRequest request;
  request.method = HttpRequest::Method::kPost;
  request.url = std::move(url);
  request.content_type = "text/plain; charset=utf-8";
  request.body = std::move(body);
  return request;
}

HttpRequest Get(std::string url) {
  HttpRequest request;
  request.method = HttpRequest::Method::kGet;
  request.url = std::move(url);
  return request;
}

// Setting both fields is what makes the client send Basic authorization; Get and Post alone leave
// them empty.
HttpRequest WithUser(HttpRequest request) {
  request.user = "station";
  request.password = kPassword;
  return request;
}

FakeAnswer NeverAnswer() {
  FakeAnswer answer;
  answer.never_answer = true;
  return answer;
}

// Decodes standard base64 by packing six bits per digit into an accumulator and emitting a byte
// once at least eight are pending. Example: "YQ==" gives 24 then 16, so bits is 1552 with 12
// pending; the top eight of those, (1552 >> 4) & 0xff, are 97, the byte 'a', and the first '='
// stops the loop. Any character outside the alphabet ends decoding the same way.
std::string FromBase64(std::string_view text) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int bit_count = 0;
  for (char digit : text) {
    const std::size_t value = kDigits.find(digit);
    if (value == std::string_view::npos) break;  // the '=' padding
    bits = (bits << 6) | static_cast<unsigned>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes += static_cast<char>((bits >> bit_count) & 0xff);
    }
  }
  return bytes;
}

// A loopback port bound but not listening: connections to it are refused,
// and no other program can take it meanwhile.
class RefusingPort {
 public:
  // The zeroed address asks for port 0, so the kernel picks a free loopback port, which
  // getsockname then reads back. With no listen() call, a connect to it is refused. The port stays
  // taken until the destructor closes the socket.
  RefusingPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(socket_); }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int socket_;
  int port_ = 0;
};

TEST(CurlHttpClient, PostSendsBodyContentTypeAndBasicAuth) {
  FakeHttpServer server;
  const auto client = MakeCurlHttpClient();

  const HttpAnswer answer = client->Send(
      WithUser(Post(server.Url() + "/write?db=zarvo&precision=s", "zarvo,ch=3 value=12.5")));

  EXPECT_EQ(answer.status, 200) << answer.error;
  ASSERT_EQ(server.Requests().size(), 1u);
  const FakeRequest got = server.Requests()[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.target, "/write?db=zarvo&precision=s");
  EXPECT_EQ(got.Header("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(got.body, "zarvo,ch=3 value=12.5");
  const std::string authorization = got.Header("Authorization");
  ASSERT_TRUE(authorization.starts_with("Basic ")) << authorization;
  // substr(6) drops "Basic " before decoding. The user and password are joined by one colon, even
  // though the password holds another.
  EXPECT_EQ(FromBase64(authorization.substr(6)), std::string("station:") + kPassword);
}

TEST(CurlHttpClient, GetSendsNoBodyAndNoAuthorizationWithoutAUser) {
  FakeHttpServer server;
  const auto client = MakeCurlHttpClient();

  const HttpAnswer answer = client->Send(Get(server.Url() + "/ping?verbose=true"));

  EXPECT_EQ(answer.status, 200) << answer.error;
  ASSERT_EQ(server.Requests().size(), 1u);
  const FakeRequest got = server.Requests()[0];
  EXPECT_EQ(got.method, "GET");
  EXPECT_EQ(got.target, "/ping?verbose=true");
  EXPECT_EQ(got.Header("Authorization"), "");
  EXPECT_EQ(got.body, "");
}

TEST(CurlHttpClient, ReturnsTheStatusAndTheStartOfTheBody) {
  struct Row {
    std::string name;
    int status;
    std::string body;
    std::string want_body;
  };
  // 100 KiB of 'x' is more than the 64 KiB the client keeps, so only the first 65536 bytes may
  // come back.
  const std::string long_body(100 * 1024, 'x');
  const Row rows[] = {
      {"created, nothing said", 201, "", ""},
      {"no content", 204, "", ""},
      {"bad request, with why", 400, "unable to parse 'zarvo'", "unable to parse 'zarvo'"},
      {"server error", 500, "internal error", "internal error"},
      {"long body, cut at 64 KiB", 200, long_body, long_body.substr(0, 64 * 1024)},
  };
  FakeHttpServer server;
  const auto client = MakeCurlHttpClient();
  for (const Row& row : rows) {
    // The handler captures row by reference and is replaced before each Send, so every answer uses
    // the current row.
    server.SetHandler([&](const FakeRequest&) {
      FakeAnswer answer;
      answer.status = row.status;
      answer.body = row.body;
      return answer;
    });

    const HttpAnswer answer = client->Send(Post(server.Url() + "/write", "zarvo value=1"));

    EXPECT_EQ(answer.status, row.status) << row.name << ": " << answer.error;
    EXPECT_EQ(answer.body, row.want_body) << row.name;
  }
}

TEST(CurlHttpClient, NoAnswerGivesNoStatusAndSaysWhy) {
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) { return NeverAnswer(); });
  const RefusingPort refusing;
  struct Row {
    std::string name;
    std::string url;
    std::string want_error_part;
    HttpFailure want_failure;
  };
  // Each row fails before any HTTP answer arrives: a refused connect, a scheme other than http or
  // https, a server silent past the one-second timeout, and TLS tried against plain HTTP.
  const Row rows[] = {
      {"nothing listening", refusing.Url(), "refused", HttpFailure::kRefused},
      {"neither http nor https", "file:///dev/null", "not supported", HttpFailure::kBadAddress},
      {"never answers", server.Url() + "/write", "timed out after 1 s", HttpFailure::kTimedOut},
      // The fake speaks no TLS: a failed handshake shows one was tried.
      {"https to plain HTTP", "https://127.0.0.1:" + std::to_string(server.Port()) + "/", "SSL",
       HttpFailure::kSecureConnection},
  };
  const auto client = MakeCurlHttpClient();
  for (const Row& row : rows) {
    HttpRequest request = WithUser(Post(row.url, "zarvo value=1"));
    request.timeout = 1s;

    const HttpAnswer answer = client->Send(request);

    EXPECT_EQ(answer.status, 0) << row.name;
    EXPECT_FALSE(answer.Answered()) << row.name;
    EXPECT_NE(answer.error.find(row.want_error_part), std::string::npos)
        << row.name << ": " << answer.error;
    // Every row's request carries kPassword through WithUser, and no error text may repeat it.
    EXPECT_EQ(answer.error.find(kPassword), std::string::npos) << row.name << ": " << answer.error;
    EXPECT_EQ(answer.failure, row.want_failure) << row.name << ": " << answer.error;
  }
}

TEST(CurlHttpClient, AbortEndsAHungRequestAndEveryLaterOne) {
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) { return NeverAnswer(); });
  const auto client = MakeCurlHttpClient();
  HttpRequest request = Post(server.Url() + "/write", "zarvo value=1");
  request.timeout = 10s;
  // Send runs on its own thread so this one can call Abort while the request hangs. Waiting until
  // the fake has recorded the request makes sure Abort meets a request already in flight.
  auto sending = std::async(std::launch::async, [&] { return client->Send(request); });
  ASSERT_TRUE(server.WaitForRequests(1));

  client->Abort();

  // The 10 s timeout is longer than this 5 s wait, so a ready future means Abort ended the
  // request, not the timeout.
  ASSERT_EQ(sending.wait_for(5s), std::future_status::ready);
  const HttpAnswer answer = sending.get();
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.error, "stopped");
  // After Abort, the same client refuses further requests with the same text.
  EXPECT_EQ(client->Send(request).error, "stopped");
}

TEST(CurlHttpClient, KeepsTheConnectionOpenBetweenRequests) {
  FakeHttpServer server;
  const auto client = MakeCurlHttpClient();

  EXPECT_EQ(client->Send(Post(server.Url() + "/write", "zarvo value=1")).status, 200);
  EXPECT_EQ(client->Send(Get(server.Url() + "/ping")).status, 200);

  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Connections(), 1);
}

TEST(CurlHttpClient, LargePostBodyArrivesWhole) {
  std::string body(1024 * 1024, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  FakeHttpServer server;
  const auto client = MakeCurlHttpClient();

  const HttpAnswer answer = client->Send(Post(server.Url() + "/write", body));

  EXPECT_EQ(answer.status, 200) << answer.error;
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body.size(), body.size());
  // EXPECT_TRUE prints only the expression on failure, not two megabyte strings; the size check
  // above already reports a length mismatch.
  EXPECT_TRUE(server.Requests()[0].body == body);
}

}  // namespace
}  // namespace zarvo
