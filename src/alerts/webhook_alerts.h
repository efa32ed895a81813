#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alerts/alert_event.h"
#include "alerts/command_alerts.h"
#include "share/share_service.h"

namespace zarvo {

struct WebhookAlertTiming {
  // After the first try, and after the second.
  std::vector<std::chrono::milliseconds> retry_pauses{std::chrono::minutes(1),
                                                      std::chrono::minutes(4)};
  std::chrono::milliseconds request_timeout{30'000};
};

// Posts each event as one JSON object (AlertJson) to the web hook, on a
// thread of its own: tried at once, then after each of the retry pauses; a
// 2xx delivers it, and a 4xx other than 408 and 429 is final. A failure is
// told when it first happens and the recovery once, naming only the
// address's host: the address may hold a token.
class WebhookAlerts {
 public:
  WebhookAlerts(std::string url, const HttpClientFactory& make_client, AlertNoteCallback on_note,
                WebhookAlertTiming timing = {});
  // Ends a request under way at once; events not delivered yet are dropped.
  ~WebhookAlerts();
  WebhookAlerts(const WebhookAlerts&) = delete;
  WebhookAlerts& operator=(const WebhookAlerts&) = delete;

  void Send(const AlertEvent& event);

 private:
  struct Pending {
    std::string body;
    std::size_t tries = 0;
    std::chrono::steady_clock::time_point due;
  };

  void Work();
  // "" when delivered; else why not, and whether to try again.
  std::string Post(const Pending& pending, bool& final);
  std::string WithoutAddress(std::string text) const;

  std::string url_;
  std::string host_;
  std::unique_ptr<HttpClient> client_;
  AlertNoteCallback on_note_;
  WebhookAlertTiming timing_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Pending> pending_;
  bool stopping_ = false;
  bool failing_ = false;  // worker thread only
  std::thread worker_;
};

}  // namespace zarvo
