#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace zarvo {

// One HTTP request as sharing makes it.
struct HttpRequest {
  enum class Method { kGet, kPost };
  Method method = Method::kPost;
  std::string url;
  std::string content_type;  // POST only
  std::string body;          // POST only
  // Sent as an Authorization: Basic header when the user is not empty,
  // never in the URL.
  std::string user;
  std::string password;
  std::chrono::milliseconds timeout{30'000};  // the whole request, connecting included
};

// How much of an answer's body is kept.
inline constexpr std::size_t kHttpBodyLimit = 64 * 1024;

// Why a request got no answer, sorted by what the user can do about it.
enum class HttpFailure {
  kOther,
  kRefused,           // nothing listens at the host and port
  kUnknownHost,       // the name does not resolve
  kTimedOut,          // no answer in time
  kSecureConnection,  // TLS failed: certificate, clock, or not HTTPS at all
  kBadAddress,        // the URL itself cannot be used
};

// What came back: a status, or why there was none.
struct HttpAnswer {
  int status = 0;     // 0: no answer; see error
  std::string body;   // at most the first kHttpBodyLimit bytes
  std::string error;  // why there was no answer ("Connection refused", "timed out after 30 s")
  HttpFailure failure = HttpFailure::kOther;  // no answer only

  bool Answered() const { return status != 0; }
};

// Sends requests one at a time, from one thread; Abort may be called from
// any thread and ends the request under way (and any later one) at once.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpAnswer Send(const HttpRequest& request) = 0;
  virtual void Abort() = 0;
};

// A client on libcurl: keeps connections open between requests, checks
// HTTPS servers against the system's certificates.
std::unique_ptr<HttpClient> MakeCurlHttpClient();

}  // namespace zarvo
