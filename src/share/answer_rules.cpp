#include "share/answer_rules.h"

namespace zarvo {
namespace {

constexpr std::size_t kMaxAnswerText = 200;

}  // namespace

AnswerMeaning MeaningOf(const HttpAnswer& answer) {
  const int status = answer.status;
  if (status >= 200 && status < 300) return AnswerMeaning::kDelivered;
  // A redirect is not followed: the address needs mending as much as a 404's
  // or a 405's (an address that takes no POST).
  if ((status >= 300 && status < 400) || status == 401 || status == 403 || status == 404 ||
      status == 405 || status == 413) {
    return AnswerMeaning::kPause;
  }
  if (status == 408 || status == 429 || status < 200 || status >= 500) {
    return AnswerMeaning::kRetry;
  }
  return AnswerMeaning::kRefused;
}

std::string AnswerText(const HttpAnswer& answer) {
  if (!answer.Answered()) return answer.error;
  std::string text = std::to_string(answer.status);
  std::string_view body = answer.body;
  body = body.substr(0, body.find_first_of("\r\n"));
  while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
  if (!body.empty()) text.append(" ").append(body.substr(0, kMaxAnswerText));
  return text;
}

}  // namespace zarvo
