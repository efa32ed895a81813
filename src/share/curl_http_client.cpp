#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "share/http_client.h"

namespace zarvo {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kConnectTimeoutLimit{10'000};
constexpr const char* kStopped = "stopped";

CURL* NewEasyHandle() {
  // curl_global_init must run once before any handle, and is not
  // thread-safe in every libcurl build; a function-local static is.
  static const CURLcode global_init = curl_global_init(CURL_GLOBAL_DEFAULT);
  return global_init == CURLE_OK ? curl_easy_init() : nullptr;
}

std::size_t KeepBodyStart(char* bytes, std::size_t size, std::size_t count, void* body_pointer) {
  auto& body = *static_cast<std::string*>(body_pointer);
  const std::size_t length = size * count;
  body.append(bytes, std::min(length, kHttpBodyLimit - body.size()));
  return length;  // the rest is read and dropped, not an error
}

int StopWhenAborted(void* aborted, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(aborted)->load() ? 1 : 0;
}

std::string TimedOutText(milliseconds limit) {
  return "timed out after " + std::to_string((limit.count() + 999) / 1000) + " s";
}

// curl's words, and its detail where that adds to them.
std::string FailureText(CURLcode result, std::string_view detail) {
  const std::string words = curl_easy_strerror(result);
  if (detail.empty()) return words;
  if (detail.find(words) != std::string_view::npos) return std::string(detail);
  return words + ": " + std::string(detail);
}

HttpFailure FailureOf(CURLcode result, long os_errno) {
  switch (result) {
    case CURLE_COULDNT_CONNECT:
      return os_errno == ECONNREFUSED ? HttpFailure::kRefused : HttpFailure::kOther;
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpFailure::kUnknownHost;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::kTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return HttpFailure::kSecureConnection;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpFailure::kBadAddress;
    default:
      return HttpFailure::kOther;
  }
}

HttpAnswer NoAnswer(std::string error) {
  HttpAnswer answer;
  answer.error = std::move(error);
  return answer;
}

struct EasyHandleFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct HeaderListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

class CurlHttpClient final : public HttpClient {
 public:
  HttpAnswer Send(const HttpRequest& request) override;
  void Abort() override { aborted_ = true; }

 private:
  std::unique_ptr<CURL, EasyHandleFree> easy_{NewEasyHandle()};
  std::atomic<bool> aborted_{false};
  // A member, not a local: curl keeps the pointer until the next request.
  char curl_error_[CURL_ERROR_SIZE] = "";
};

HttpAnswer CurlHttpClient::Send(const HttpRequest& request) {
  if (aborted_) return NoAnswer(kStopped);
  if (!easy_) return NoAnswer("libcurl could not start");
  CURL* easy = easy_.get();
  // Forgets the last request's options but keeps its connection open.
  curl_easy_reset(easy);

  // curl takes 0 for no limit; a request always has one.
  const milliseconds timeout = std::max(request.timeout, milliseconds{1});
  const milliseconds connect_timeout = std::min(timeout, kConnectTimeoutLimit);
  curl_error_[0] = '\0';
  HttpAnswer answer;

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Sharing sends from a thread of its own, where curl's alarm-signal
  // time-outs are unsafe.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout.count()));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_error_);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, KeepBodyStart);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer.body);
  // curl calls this at least once a second, even while nothing arrives.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, StopWhenAborted);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &aborted_);

  if (!request.user.empty()) {
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
  }

  std::unique_ptr<curl_slist, HeaderListFree> headers;
  if (request.method == HttpRequest::Method::kPost) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    // An empty Expect: stops curl waiting up to a second for "100 Continue"
    // before a large body, which many servers never send.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    if (!request.content_type.empty()) {
      list = curl_slist_append(list, ("Content-Type: " + request.content_type).c_str());
    }
    headers.reset(list);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  const auto start = std::chrono::steady_clock::now();
  const CURLcode result = curl_easy_perform(easy);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    return answer;
  }
  answer.body.clear();
  long os_errno = 0;
  if (result == CURLE_ABORTED_BY_CALLBACK) {
    answer.error = kStopped;
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    // The whole request's limit cannot run out before it has passed; an
    // earlier time-out was the connect limit's.
    answer.error = TimedOutText(elapsed < timeout ? connect_timeout : timeout);
  } else {
    answer.error = FailureText(result, curl_error_);
    // curl's text for a refused connection does not say so; the system's
    // does. Only a failed connect sets the number afresh.
    if (result == CURLE_COULDNT_CONNECT &&
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_errno) == CURLE_OK && os_errno != 0) {
      answer.error += " (" + std::system_category().message(static_cast<int>(os_errno)) + ")";
    }
  }
  answer.failure = FailureOf(result, os_errno);
  return answer;
}

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }

}  // namespace zarvo
