#pragma once

#include <string>

#include "share/http_client.h"

namespace zarvo {

// What a destination's answer means for what was sent.
enum class AnswerMeaning {
  kDelivered,  // 2xx
  kRefused,    // 400 and other 4xx about the frame itself: kept with the answer, not sent again
  kPause,  // 3xx, 401, 403, 404, 405, 413: wrong credentials, database or address; all keep waiting
  kRetry,  // 408, 429, 5xx, no answer: sent again later
};

AnswerMeaning MeaningOf(const HttpAnswer& answer);

// The answer in a few words: "400 Missing request parameter" (the status
// and the first line of the body, shortened), or why there was none.
std::string AnswerText(const HttpAnswer& answer);

}  // namespace zarvo
