#include <memory>

#include "share/http_client.h"

namespace zarvo {
namespace {

// Stands in for the libcurl client until it is built here: it reaches no
// server, and says so.
class NoHttpClient : public HttpClient {
 public:
  HttpAnswer Send(const HttpRequest&) override {
    HttpAnswer answer;
    answer.error = "this build has no HTTP client";
    return answer;
  }
  void Abort() override {}
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient() { return std::make_unique<NoHttpClient>(); }

}  // namespace zarvo
