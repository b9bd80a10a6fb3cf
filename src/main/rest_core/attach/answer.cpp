#include "main/rest_core/attach/answer.hpp"

#include "main/core/attach_answer.hpp"
#include "main/core/selection.hpp"
#include "main/rest_core/server_version.hpp"
#include "main/rest_core/user_features.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::int64_t kFirstReleaseWithNewNames = 7006;

Element answerUser(Association& assoc) {
  auto user = attachAnswerUser(assoc);
  if (!user) return {};
  const auto section = assoc.getChild("user");
  if (!section.hasChild("sipUri")) section.appendText("sipUri", user.getChildText("sipUri"));
  user.appendCopies(section, {"phoneNumbers", "devices"});
  if (const auto records = section.getChild("features")) {
    parseFeaturesForUserRest(assoc, records, user.appendChild(newElement("features")));
  }
  return user;
}

std::string_view formerProductName(std::string_view product) {
  if (contains(product, "Operator")) return "VELMOR-TAMRIX.Quorvan";
  return product.starts_with("Mobile") ? "VELMOR-TAMRIX.Zarvik" : "VELMOR-TAMRIX.Lumbrel";
}

}  // namespace

Element buildAttachAnswer(Association& assoc, Transaction& transaction) {
  // A client that brings this provisioning to its next attach thereby brings the release too.
  if (const auto provisioning = assoc.getChild("provisioning")) {
    provisioning.replaceText("serverVersion", assoc.getChildText("serverInfo", "buildVersion"));
  }
  auto answer = newAnswer({answerUser(assoc)});
  appendAttachSections(assoc, transaction, answer);
  if (const auto& failure = transaction.fields<AttachFailure>().failure; nonEmpty(failure)) {
    answer.appendText("failure", failure);
  }
  return answer;
}

Element buildFreshAttachAnswer(Association& assoc, Transaction& transaction, TextView failure) {
  stackdetect(assoc);
  auto answer = buildAttachAnswer(assoc, transaction);
  answer.replaceText("failure", failure);
  return answer;
}

void applyPre76UserAgent(Association& assoc) {
  constexpr std::string_view kFamily = "Ostrel.";
  const auto useragent = assoc.getChild("identification", "useragent");
  if (!useragent.textView().starts_with(kFamily)) return;
  const auto name = useragent.textView().substr(kFamily.size());
  const auto product = leadingRun(name, isLetterOrDigit);
  const auto tail = name.substr(product.size());

  const auto version = ostrel_version(assoc);
  const auto release = saturatingAdd(saturatingMultiply(version.major, 1000), version.minor);
  if (!tail.starts_with('/') || release >= kFirstReleaseWithNewNames) return;
  useragent.setText(concat(formerProductName(product), tail));
  assoc.warn("user agent for a server before 7.6: ", useragent.textView());
}

}  // namespace pal::velmor_ostrel
