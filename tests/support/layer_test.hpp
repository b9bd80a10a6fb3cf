// The fixture of all tests that go through the public interface: the real runtime, the scripted engines and the
// simulated clock. Elements are written in the console's notation.
//
// Every password, token or cookie of a test contains the word SECRET. On its way out the fixture checks that the word
// is not in the log, and that the runtime caught no exception.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/session.hpp"

namespace pal {

void PrintTo(const Element& element, std::ostream* stream);
void PrintTo(const ResultCode& code, std::ostream* stream);

}  // namespace pal

namespace pal::test {

using scripted::EngineCall;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Texts = std::vector<std::string>;

/// The element that a text in the console's notation stands for.
Element elementOf(std::string_view notation, std::string_view name = "element");
Texts childNames(const Element& element);

/// Exactly these children, in this order.
testing::Matcher<const Element&> Is(std::string_view notation);
/// At least these children, in any order.
testing::Matcher<const Element&> Has(std::string_view notation);
/// Exactly this JSON on the wire, kinds included.
testing::Matcher<const Element&> IsJson(std::string_view json);

struct Report {
  std::string name;
  Element information;
};

/// A REST request or websocket message.
struct Request {
  std::string id;
  std::string line;  ///< "GET user/42", or the opcode and the path.
  Texts headers;
  Element body;
  Element whole;
};

class LayerTest : public testing::Test {
 protected:
  LayerTest();
  ~LayerTest() override;

  /// Begins again with an empty association: for another variant, or the next row of a table.
  void restart(console::SessionOptions options = {});

  // What the client and the test do.
  void play(std::string_view line);
  void given(std::string_view sections);
  void call(std::string_view id, std::string_view method, std::string_view parameters = "{}");
  void cancel(std::string_view id);
  void advance(Duration span);
  void returns(std::string_view primitive, std::initializer_list<int> codes);
  void setActive(std::string_view engine, bool active = true);

  // What the peers do. Without `to`, news goes to whoever listens.
  void deliver(std::string_view engine, std::string_view name, std::string_view element, std::string_view to = {});
  void sip(std::string_view name, std::string_view element, std::string_view to = {});
  void csta(std::string_view name, std::string_view element, std::string_view to = {});
  /// These answer the last REST request, or that of the given transaction. `succeed` takes the `result` alone.
  void respond(std::string_view body, std::string_view to = {});
  void succeed(std::string_view result = "{}", std::string_view to = {});
  void httpError(std::string_view status, std::string_view to = {});
  /// The acceptance of the owner's channel request, marked as the channel's, as the network engine marks it.
  void accept(std::string_view to);
  /// A websocket message for the channel's owner.
  void message(std::string_view body, std::string_view to);

  // What the client has seen of the latest transaction with that ID.
  /// The text, the number as text, "none", or "pending" before the result.
  std::string resultOf(std::string_view id) const;
  std::optional<ResultCode> codeOf(std::string_view id) const;
  Element answerOf(std::string_view id) const;
  std::vector<Report> reportsOf(std::string_view id) const;
  Element lastReport(std::string_view id, std::string_view name) const;
  /// How often the result or a report had that name, cheaply enough for many steps.
  std::size_t countSeen(std::string_view id, std::string_view name) const;
  /// The names of the reports since the last take.
  Texts takeProgress(std::string_view id);

  // What the engines have been asked. Primitives are named like "pjsip.make_call".
  std::vector<EngineCall> callsOf(std::string_view primitive) const;
  /// Every call of every engine, in order.
  const std::vector<EngineCall>& allCalls() const;
  EngineCall lastCall(std::string_view primitive) const;
  Request lastRequest() const;
  /// The primitives, and the REST request lines, since the last take of their kind.
  Texts takeCalls();
  Texts takeRequests();
  /// The paths handed to the storage since the last take, like "server/tls".
  Texts takePersisted();

  Element section(std::string_view name) const;
  Texts live() const;
  const std::string& log() const;
  Runtime& runtime() const;
  Association& association() const { return runtime().association(); }

 private:
  struct Run;
  std::unique_ptr<Run> run_;
};

}  // namespace pal::test
