#include "rest/call_control/devices.hpp"

#include "main/core/shared_fields.hpp"
#include "main/dialling/uri.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_version.hpp"
#include "rest/call_control/records.hpp"

namespace pal::velmor_ostrel {
namespace {

Path withDeviceFlags(const Association& assoc, Path path, const Element& parameters,
                     std::initializer_list<std::string_view> flags) {
  for (const auto flag : flags) {
    if (startsTrue(parameters.getChildText(flag))) path.query(flag, "true");
  }
  if (ostrel_version(assoc).major >= 7 && !startsFalse(parameters.getChildText("rel70Compatible"))) {
    path.query("rel70Compatible", "true");
  }
  return path;
}

Element deviceEntry(const Element& record) {
  auto device = record.cloneElement("device");
  device.replaceText("devId", record.getChildText("id"));
  return device;
}

int getDevicesForUserResponse(Association& assoc, Transaction& transaction, const Element& response) {
  return answerRecords(assoc, transaction, response, "devices", deviceEntry);
}

int getDeviceByIdResponse(Association& assoc, Transaction& transaction, const Element& response) {
  transaction.on_response = nullptr;  // A repeated answer must not register the device twice.
  const auto record = contentOf(response);
  const auto answer = newAnswer();
  if (record.hasChild("id")) answer.appendChild(deviceEntry(record));
  if (const auto on_plainpwd = transaction.fields<DeviceLookup>().on_plainpwd) {
    return on_plainpwd(assoc, transaction, answer);
  }
  return result(assoc, transaction, 0, answer);
}

int getRegistrationsForUserResponse(Association& assoc, Transaction& transaction, const Element& response) {
  return answerRecords(assoc, transaction, response, "registrations",
                       [](const Element& record) { return record.cloneElement("contact"); });
}

Element findUserDevice(const Association& assoc, std::string_view key, TextView wanted) {
  assoc.debug("findUserDevice: looking for ", key, " ", wanted);
  for (const auto& device : assoc.getChild("user", "devices").children()) {
    const auto value = device.getChildText(key);
    assoc.debug("findUserDevice: ", key, " ", value);
    if (!sameText(value, wanted)) continue;
    assoc.info("findUserDevice: found ", key, " ", value);
    return device;
  }
  return {};
}

}  // namespace

int getDevicesForUser(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = withDeviceFlags(assoc, userPath(assoc).fixed("dev"), parameters, {"forCsta", "deep"});
  return fetch(assoc, transaction, path, getDevicesForUserResponse);
}

int getRegistrationsForUser(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, userPath(assoc).fixed("reg"), getRegistrationsForUserResponse);
}

int getDeviceById(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = idParameter(parameters, {"devId"});
  if (!id) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto path = withDeviceFlags(assoc, Path("dev").segment(id), parameters, {"deep", "plainPwd"});
  return send(assoc, transaction, rest_request(assoc, Method::Get, path), getDeviceByIdResponse);
}

Element findUserDeviceByDevId(const Association& assoc, TextView id) { return findUserDevice(assoc, "id", id); }

Element findUserDeviceBySipUri(const Association& assoc, TextView uri) {
  if (!uri) return {};
  const auto parts = split_uri(*uri);
  return findUserDevice(assoc, "sipUri", concat(parts.user, '@', parts.host));
}

}  // namespace pal::velmor_ostrel
