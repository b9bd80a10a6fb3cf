/*
 * Sends a document, from a file or inline, to a fax number. The destination is normalised to a
 * canonical number and then converted to the form the server takes; number, content type and
 * document must all be there before the request is built.
 */
#include "rest/user_data/fax.hpp"

#include <algorithm>

#include "main/dialling/canonical.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kPdfType = "application/pdf";

// "TIFF" gives image/tiff and "png" gives image/png, while a full type such as "text/plain" is
// kept, in lower case.
std::string typeOfFormat(std::string_view format) {
  if (containsIgnoreCase(format, "tiff")) return "image/tiff";
  if (containsIgnoreCase(format, "pdf")) return std::string(kPdfType);
  return concat(contains(format, "/") ? "" : "image/", toLower(format));
}

Text contentTypeOf(const Element& parameters) {
  if (const auto format = parameters.getChildText("format")) {
    const auto type = typeOfFormat(*format);
    // The type becomes part of a header line, which a line break would split in two.
    return std::ranges::any_of(type, isControl) ? std::nullopt : Text(type);
  }
  const auto file = toLower(parameters.getChild("dataFile").textView());
  // Without a format, only a file name ending in "pdf", in any case, settles the type. Other files
  // need the format parameter.
  return file.ends_with("pdf") && file != "pdf" ? Text(kPdfType) : std::nullopt;
}

}  // namespace

int sendFax(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto destination = normalizeOutboundURI(assoc, parameters.getChildText("destinationUri"));
  const auto path = Path("ums/fax").segment(number_from_canonical(assoc, destination));
  const auto content_type = contentTypeOf(parameters);
  // A file takes precedence over inline data, which is renamed to base64Data.
  const auto document = parameters.hasChild("dataFile") ? parameters.getChild("dataFile").cloneElement()
                                                        : parameters.getChild("data").cloneElement("base64Data");
  if (!path.complete() || !content_type || !document) return result(assoc, transaction, kMandatoryFieldEmpty);

  const auto request = rest_request(assoc, Method::Put, path);
  replaceHeader(request, StandardHeader::ContentType, concat("Content-Type: ", content_type));
  request.appendChild(document);
  return send(assoc, transaction, request, answerChange);
}

}  // namespace pal::velmor_ostrel
