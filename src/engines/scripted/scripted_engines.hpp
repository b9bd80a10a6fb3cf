// All five engines without any I/O. They record what they are asked and return what the script says; their answers
// and events are for the caller to hand to the runtime.
#pragma once

#include "engines/scripted/script.hpp"
#include "pal/host/engines.hpp"

namespace pal::scripted {

/// Active from a `newAccount` that returned 0 until `release`. `register` and `tone` return 1, and `make_call`
/// counts up from 0.
class UserAgent final : public SipUserAgent {
 public:
  explicit UserAgent(Script& script) : script_(script) {}

  bool offers(SipPrimitive primitive) const override { return script_.has(kPjsip, nameOf(primitive)); }
  bool active() const override { return active_; }
  int perform(SipPrimitive primitive, Transaction& transaction, const Element& argument) override;
  std::string strerror(int code) const override { return concat("Failure ", code, " (E", code, ")"); }

  void setActive(bool active) { active_ = active; }

 private:
  Script& script_;
  bool active_ = false;
  int next_call_index_ = 0;
};

/// Active from a submit in an INVITE until `close`. Outside that, a submit finds no session.
class Transport final : public CstaTransport {
 public:
  explicit Transport(Script& script) : script_(script) {}

  bool active() const override { return active_; }
  int submit(Transaction& transaction, const Element& request, Carrier carrier) override;
  void listen(Transaction& transaction, const Element& request) override;
  void stoplisten(Transaction& transaction) override;
  int release(Transaction& transaction) override;
  void close(Transaction& transaction) override;
  int check_network(Transaction& transaction, const Element& parameters) override;

  void setActive(bool active) { active_ = active; }

 private:
  Script& script_;
  bool active_ = false;
};

class HttpClient final : public RestClient {
 public:
  explicit HttpClient(Script& script) : script_(script) {}

  int submit(Transaction& transaction, const Element& request) override;
  void stoplisten(Transaction& transaction) override;

 private:
  Script& script_;
};

class Resolver final : public DnsResolver {
 public:
  explicit Resolver(Script& script) : script_(script) {}

  int submit(Transaction& transaction, const Element& request) override;
  int addServer(Transaction& transaction, const Element& server) override;

 private:
  Script& script_;
};

class Monitor final : public HandoverMonitor {
 public:
  explicit Monitor(Script& script) : script_(script) {}

  bool offers(HandoverPrimitive primitive) const override { return script_.has(kVexlor, nameOf(primitive)); }
  int perform(HandoverPrimitive primitive, Transaction& transaction, const Element& argument) override;

 private:
  Script& script_;
};

/// It resolves only the host names that it is given, and leaves URL encoding to the layer.
class HostFacilities final : public Facilities {
 public:
  using Addresses = std::map<std::string, std::string, std::less<>>;

  explicit HostFacilities(Script& script) : script_(script) {}

  Text resolve(std::string_view host_name) override;
  int log_reload(Transaction& transaction, std::string_view path) override;
  void delayRequestsAfter(Transaction& transaction, Instant expiry) override;

  /// The addresses of the host names that resolve from now on, in place of those before.
  void setAddresses(Addresses addresses) { addresses_ = std::move(addresses); }

 private:
  Script& script_;
  Addresses addresses_;
};

struct ScriptedEngines {
  explicit ScriptedEngines(Recorder recorder = nullptr, Names omitted = {})
      : script(std::move(recorder), std::move(omitted)) {}
  ScriptedEngines(const ScriptedEngines&) = delete;
  ScriptedEngines& operator=(const ScriptedEngines&) = delete;
  ~ScriptedEngines() = default;

  /// Those that were not left out.
  Engines engines();

  Script script;
  UserAgent pjsip{script};
  Transport sipcsta{script};
  HttpClient velmor_ostrel{script};
  Resolver dns_resolver{script};
  Monitor vexlor{script};
  HostFacilities facilities{script};
};

}  // namespace pal::scripted
