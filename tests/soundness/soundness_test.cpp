// Every flow of examples/, with everything going wrong in turn.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "pal/runtime/json.hpp"
#include "soundness/replay.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

class Soundness : public testing::TestWithParam<std::string> {
 protected:
  // Each fault is reported once, with the first tampering that showed it.
  void check(const Flow& tampered, const std::string& tampering) {
    for (const auto& fault : replay(tampered).faults) {
      if (faults_.emplace(fault, tampering).second) ADD_FAILURE() << fault << " after: " << tampering;
    }
  }

  Flow with(std::size_t position, const Element& line) const {
    auto longer = flow;
    longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(position), line);
    return longer;
  }

  const Flow flow = readExample(GetParam());

 private:
  std::map<std::string, std::string> faults_;
};

// The tamperings below replay one flow many times, so a replay must leave the flow as it found it.
TEST_P(Soundness, EachReplayPlaysTheWholeFlow) {
  const auto primitives = [](const Outcome& outcome) {
    std::vector<std::vector<std::string>> lines;
    for (const auto& calls : outcome.calls) {
      auto& line = lines.emplace_back();
      for (const auto& call : calls) line.push_back(concat(call.engine, '.', call.primitive));
    }
    return lines;
  };
  const auto first = primitives(replay(flow));
  EXPECT_EQ(primitives(replay(flow)), first);
  EXPECT_EQ(primitives(replay(std::vector(flow))), first);
}

TEST_P(Soundness, EachEngineCallFailsInTurn) {
  const auto calls = replay(flow).calls;
  for (std::size_t position = 0; position < flow.size(); ++position) {
    const auto earlier_returns = newJsonObject("returns");
    for (const auto& call : calls[position]) {
      const auto name = concat(call.engine, '.', call.primitive);
      earlier_returns.ensureChild(name).setJsonKind(JsonKind::Array);
      for (const int code : {-1, -2}) {
        const auto returns = earlier_returns.cloneElement();
        returns.getChild(name).appendChild(newJsonNumber("code", code));
        check(with(position, newJsonObject("line", {returns})),
              concat(name, " gave ", code, " in line ", position + 1));
      }
      earlier_returns.getChild(name).appendChild(newJsonNumber("code", call.returned));
    }
  }
}

TEST_P(Soundness, TheNewestTransactionIsCancelledAfterEachLine) {
  const auto newest = replay(flow).newest;
  check(flow, "nothing");
  for (std::size_t position = 0; position < flow.size(); ++position) {
    if (!newest[position]) continue;
    const auto cancel = newJsonObject("line", {newJsonString("cancel", *newest[position])});
    check(with(position + 1, cancel), concat("cancelling ", newest[position], " after line ", position + 1));
  }
}

// A monitor may tell of one loss after another. The replay knows it for a monitor still when a later call line with
// the monitor's id was refused, since that line started nothing.
TEST(SoundnessOfAFlow, ARefusedCallLineChangesNoTransaction) {
  auto flow = readExample("desk_phone");
  flow.resize(2);  // The association, and the monitor of the desk phone.
  for (const auto* line : {
           R"({"call":"makeCall","id":"m1","parameters":{"originatingUri":"201","destinationUri":"202"}})",
           R"({"returns":{"sipcsta.submit":[-5]}})",
           R"({"from":"sipcsta","name":"TransportDisconnected","element":{}})",
       }) {
    flow.push_back(parseJson(line, "line").element);
  }
  EXPECT_THAT(replay(flow).faults, testing::IsEmpty());
}

struct Member {
  Element parent;
  Element child;
};

void collectMembers(const Element& parent, std::vector<Member>& members) {
  for (const auto& child : parent.children()) {
    members.push_back({parent, child});
    collectMembers(child, members);
  }
}

// What a line carries for the layer, at every depth.
std::vector<Member> payloadOf(const Element& line) {
  std::vector<Member> members;
  for (const auto* key : {"parameters", "element", "body"}) collectMembers(line.getChild(key), members);
  return members;
}

// No text drops the member.
void garble(const Member& member, TextView text) {
  if (!text) {
    member.parent.removeChild(member.child);
    return;
  }
  for (const auto& child : member.child.children()) member.child.removeChild(child);
  // A credential stays recognisable, however it is spoilt.
  member.child.setText(
      concat(contains(member.child.textView(), "SECRET") && longerThan(text, 0) ? "SECRET" : "", text));
  member.child.setJsonKind(JsonKind::String);
}

TEST_P(Soundness, EachChildIsDroppedEmptiedAndGarbled) {
  const std::initializer_list<TextView> spoilt = {
      std::nullopt, "", "letters", "9999999999999999999999999999999999999999", "1\r\nX-Injected: 1", "\xff\xc3"};
  for (std::size_t position = 0; position < flow.size(); ++position) {
    const auto count = payloadOf(flow[position]).size();
    for (std::size_t index = 0; index < count; ++index) {
      for (const auto text : spoilt) {
        auto tampered = flow;
        tampered[position] = flow[position].cloneElement();
        const auto member = payloadOf(tampered[position])[index];
        garble(member, text);
        check(tampered, concat(member.child.getName(), " of line ", position + 1, " as ", text.value_or("dropped")));
      }
    }
  }
}

// Every kind of answer that the examples hold, of every engine, once.
const Flow& answersOfAllKinds() {
  static const Flow answers = [] {
    Flow found;
    std::set<std::string> kinds;
    for (const auto& name : exampleNames()) {
      for (const auto& line : readExample(name)) {
        if (line.hasChild("to") &&
            kinds.insert(concat(line.getChildText("from"), '.', line.getChildText("name"))).second) {
          found.push_back(line);
        }
      }
    }
    return found;
  }();
  return answers;
}

// A peer's answer may reach a transaction that never asked for it, of whatever stack.
TEST_P(Soundness, AnswersOfEveryKindGoAstray) {
  const auto newest = replay(flow).newest;
  for (std::size_t position = 0; position < flow.size(); ++position) {
    if (!newest[position] || (position > 0 && newest[position] == newest[position - 1])) continue;
    for (const auto& answer : answersOfAllKinds()) {
      const auto astray = answer.cloneElement();
      astray.getChild("to").setText(*newest[position]);
      check(with(position + 1, astray),
            concat(answer.getChildText("name"), " to ", newest[position], " after line ", position + 1));
    }
  }
}

TEST_P(Soundness, EventsAreDroppedRepeatedAndSwapped) {
  constexpr int kRuns = 150;
  std::mt19937 random(1);
  for (int run = 0; run < kRuns; ++run) {
    Flow tampered;
    for (const auto& line : flow) {
      const auto draw = line.hasChild("from") ? random() % 12 : 12;
      if (draw != 0) tampered.push_back(line);
      if (draw == 1) tampered.push_back(line);
      if (draw == 2 && tampered.size() > 1) std::swap(tampered.back(), tampered[tampered.size() - 2]);
    }
    check(tampered, concat("shuffle ", run));
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, Soundness, testing::ValuesIn(exampleNames()),
                         [](const auto& example) { return example.param; });

}  // namespace
}  // namespace pal::test
