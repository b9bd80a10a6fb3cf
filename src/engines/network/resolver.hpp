// The DNS resolver: it keeps the added servers and the open look-ups, and hands their answers to the runtime.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "engines/network/lookup.hpp"

namespace pal::network {

class Resolver final : public DnsResolver {
 public:
  explicit Resolver(Context& context) : context_(context) {}

  int submit(Transaction& transaction, const Element& request) override;

  /// A server may be given by its host name, so look-ups wait until its address is known.
  int addServer(Transaction& transaction, const Element& server) override;

  void prepare(Sleep& sleep) const;
  void run();
  bool busy() const { return !questions_.empty(); }

 private:
  struct Server {
    std::string name;
    int port = 0;
    std::optional<Lookup> lookup;  // While its address is not known.
    std::optional<ares_addr_port_node> address;
  };

  struct Question {
    std::string id;
    std::string type;
    std::string name;
    std::optional<Lookup> lookup;
  };

  std::vector<ares_addr_port_node> serverAddresses() const;
  void runServers();
  void runQuestions();

  Context& context_;
  std::list<Server> servers_;
  std::list<Question> questions_;
};

}  // namespace pal::network
