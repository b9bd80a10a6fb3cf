/*
 * Writes each event as one JSON object and a newline. The overrides build a small line with
 * newLine(), or without time and id for sections and bad lines, and pass it to write() with, at
 * most, one element that goes out in the console's notation and a tail for what follows it.
 * write() hides credentials if asked, splices the parts into one object and flushes.
 */
#include "console/json_output.hpp"

#include <ostream>
#include <string>

#include "console/notation.hpp"
#include "pal/runtime/json.hpp"

namespace pal::console {
namespace {

// A number wins over a text, and a code with neither gives null, so "result" is on the line in any
// case.
Element resultValue(const ResultCode& code) {
  if (const auto& number = code.number()) return newJsonNumber("result", *number);
  if (const auto& text = code.text()) return newJsonString("result", *text);
  return Element("result", {}, JsonKind::Null);
}

// Writes the request's method, path, headers and body, and returns its other children.
Element describeRestRequest(const Element& line, const Element& request, Credentials credentials) {
  line.appendText("method", requestMethod(request));
  const auto path = requestPath(request);
  line.appendText(
      "path", credentials == Credentials::Hidden ? withQueryCredentialsHidden(path, secretQueryNames(request)) : path);

  auto remaining = newElement("argument");
  remaining.appendChildrenOf(request);
  const auto headers = line.appendChild(newJsonArray("headers"));
  // Header slots count from 0, and the first number without a slot ends the list. Each is taken
  // out of remaining, so that no header shows up in the argument again.
  for (std::size_t index = 0; remaining.hasChild(headerSlot(index)); ++index) {
    const auto header = headers.appendChild(remaining.removeChild(headerSlot(index)));
    if (credentials == Credentials::Hidden) header.setText(withCredentialHidden(header.textView()));
  }
  line.appendChild(remaining.removeChild("data").cloneElement("body"));
  return remaining;
}

bool isBlank(const Element& element) { return !element.hasChildren() && element.textView().empty(); }

// The members of a JSON object, without its braces.
std::string membersOf(const Element& object) {
  // Drops the outer braces so that write() can join several objects into one: {"returned":0}
  // becomes "returned":0, and {} an empty string.
  const auto json = writeJson(object);
  return json.substr(1, json.size() - 2);
}

}  // namespace

void JsonOutput::result(std::string_view id, const ResultCode& code, const Element& answer) {
  write(newLine(id, {resultValue(code)}), {"answer", answer});
}

void JsonOutput::progress(std::string_view id, std::string_view name, const Element& information) {
  write(newLine(id, {newJsonString("progress", name)}), {"information", information});
}

void JsonOutput::ended(std::string_view id) { write(newLine(id, {newJsonBoolean("ended", true)})); }

// Tells only the path, not the element that is to be kept there.
void JsonOutput::makePersistent(std::span<const std::string_view> path, const Element&) {
  const auto names = newJsonArray("persist");
  for (const auto name : path) names.appendText("name", name);
  write(newLine(std::nullopt, {names}));
}

void JsonOutput::engineCall(const scripted::EngineCall& call) {
  const auto line =
      newLine(call.id, {newJsonString("engine", call.engine), newJsonString("primitive", call.primitive)});
  const bool submits = call.primitive == "submit";
  auto argument = call.argument;
  // Puts method, path, headers and body on the line itself; what is left of the request stays as
  // the argument.
  if (call.engine == scripted::kVelmorOstrel && submits) argument = describeRestRequest(line, argument, credentials_);
  if (call.engine == scripted::kSipcsta && (submits || call.primitive == "listen")) {
    line.appendText("request", argument.getName());
    if (submits) line.appendChild(newJsonBoolean("invite", call.invite));
  }
  // An absent element makes write() leave out the "argument" key. "returned" goes in the tail and
  // so comes after the argument.
  write(line, {"argument", isBlank(argument) ? Element() : argument},
        newJsonObject("tail", {newJsonNumber("returned", call.returned)}));
}

void JsonOutput::section(std::string_view name, const Element& element) {
  const auto line = newJsonObject("line", {newJsonString("section", name)});
  // write() leaves an absent element out, so the null has to be put on the line here.
  if (!element) line.appendChild(Element("element", {}, JsonKind::Null));
  write(line, {"element", element});
}

void JsonOutput::badLine(std::size_t line_number, std::string_view reason) {
  write(newJsonObject("line", {newJsonString("error", reason), newJsonNumber("line", line_number)}));
}

void JsonOutput::notice(std::string_view id, std::string_view text) {
  write(newLine(id, {newJsonString("notice", text)}));
}

void JsonOutput::stillLive(std::string_view id, std::string_view method) {
  write(newLine(id, {newJsonString("live", method)}));
}

Element JsonOutput::newLine(TextView id, std::initializer_list<Element> members) const {
  auto line = newJsonObject("line", {newJsonNumber("at", clock_.elapsed().count())});
  line.appendText("id", id);
  for (const auto& member : members) line.appendChild(member);
  return line;
}

// The element in the console's notation is written as it is read, since it may be long. Each line is flushed,
// because the program at the other end may wait for it before it sends the next.
void JsonOutput::write(const Element& line, const Notation& notation, const Element& tail) {
  // Changes line in place. The element in notation is not part of it and gets credentials_ through
  // writeNotation().
  if (credentials_ == Credentials::Hidden) hideCredentials(line);
  stream_ << '{' << membersOf(line);
  if (notation.element) {
    // The comma relies on line having at least one member, which holds since the callers give it a
    // time, a section or an error.
    stream_ << ",\"" << notation.key << "\":";
    writeNotation(stream_, notation.element, credentials_);
  }
  if (tail.hasChildren()) stream_ << ',' << membersOf(tail);
  stream_ << "}\n" << std::flush;
}

}  // namespace pal::console
