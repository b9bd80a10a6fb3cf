/*
 * Holds the dialling helpers to tables of settings, input and expected text: dialled or indicated
 * numbers to canonical addresses, those to national and dial forms, and beside them URL splitting
 * and key mapping. withDomain writes the settings into the association, and the converters read
 * them from there, so each row can bring its own. One test goes through a whole attach and call,
 * and the last one writes to the sections between two conversions to see that kept results are
 * dropped.
 */
#include "csta/addresses.hpp"
#include "main/dialling/canonical.hpp"
#include "main/dialling/key_table.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/settings.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "main/dialling/url.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

// Prefixes that are not given follow from the country code: 49 brings 00 and 0, where country code
// 1 brings 011 and 1.
constexpr auto kGerman = R"({"countryCode":49,"areaCode":30,"domainName":"D"})";
constexpr auto kAmerican = R"({"countryCode":1,"areaCode":212,"accessCode":9,"domainName":"D"})";

class Dialling : public LayerTest {
 protected:
  // The MainNumber is there for every table: digits equal to it are taken as a complete number, so
  // 4930555000 becomes +4930555000. With @other behind it the same text is completed like a local
  // number, to +49304930555000.
  const Association& withDomain(std::string_view domain) {
    given(concat(R"({"provisioning":{"MainNumber":"4930555000"},"domain":)", domain, '}'));
    return association();
  }
};

struct Conversion {
  const char* domain;
  const char* input;
  const char* expected;
};

TEST_F(Dialling, DialledTextBecomesCanonical) {
  // The number of digits matters: 12345 stays internal and gets a minus sign, while 1234567 is
  // completed with 49 and 30. A national 0 gives way to the country code, so 030/1234567 becomes
  // +49301234567, and 00 becomes a plus sign. In the American rows the access code 9 and the
  // prefix 1 are taken off before +1 goes in front, so 9-1-212-555-0123 and 555-0123 meet in
  // +12125550123.
  for (const auto& [domain, input, expected] : std::initializer_list<Conversion>{
           {kGerman, "", ""},
           {kGerman, "345x", "sip:-345@D"},
           {kGerman, "3456 x12", "sip:-3456@D"},
           {kGerman, "##12*3456", "sip:##12*3456@D"},
           {kGerman, "##12*0301234567", "sip:##12*+49301234567@D"},
           {kGerman, "*21#", "sip:*21#@D"},
           {kGerman, "sip:al,ice@example.org;x", "sip:alice@example.org;x"},
           {kGerman, "sips:030 1234567@other;x", "sips:+49301234567@other"},
           {kGerman, "+49 (30) 123-4567 ext 1", "sip:+49301234567@D"},
           {kGerman, "+49(030)1234567", "sip:+49301234567@D"},
           {kGerman, "+39(06)1234567", "sip:+39061234567@D"},
           {kGerman,
            "(030)\xC2\xA0"
            "1234567",
            "sip:+49301234567@D"},
           {kGerman, "(0049)30 1234567", "sip:+49301234567@D"},
           {kGerman, "(+49)30 1234567", "sip:+49301234567@D"},
           {kGerman, "(49)30 1234567", "sip:+49301234567@D"},
           {kGerman, "030/1234567", "sip:+49301234567@D"},
           {kGerman, "1234567", "sip:+49301234567@D"},
           {kGerman, "00442079460000", "sip:+442079460000@D"},
           {kGerman, "tel:+49301234567", "sip:+49301234567@D;user=phone"},
           {kGerman, "4930555000", "sip:+4930555000@D"},
           {kGerman, "4930555000@other", "sip:+49304930555000@other"},
           {kGerman, "(212)555-0123", "sip:+12125550123@D"},
           {kAmerican, "555-0123", "sip:+12125550123@D"},
           {kAmerican, "9555-0123", "sip:+12125550123@D"},
           {kAmerican, "1-212-555-0123", "sip:+12125550123@D"},
           {kAmerican, "9-212-555-0123", "sip:+12125550123@D"},
           {kAmerican, "9-1-212-555-0123", "sip:+12125550123@D"},
           {kAmerican, "011 49 30 1234567", "sip:+49301234567@D"},
           {R"({"countryCode":423})", "(044)1234567", "sip:+41441234567@"},
           {R"({"countryCode":423})", "0441234567", "sip:+41441234567@"},
           {R"({"countryCode":91,"areaCode":22})", "9812345678", "sip:+919812345678@"},
           {R"({"countryCode":49,"internationalPrefix":""})", "0301234567", "sip:+49301234567@"},
           {R"({"normalizationDigitCount":"many"})", "12345", "sip:-12345@"},
           {R"({"disableNormalization":"true"})", "(030) 123,45-6.7", "03012345-6.7"},
       }) {
    EXPECT_EQ(to_canonical(withDomain(domain), input), expected) << input;
  }
}

TEST_F(Dialling, IndicatedNumbersAndDialForms) {
  constexpr auto kOutsideLine = R"({"countryCode":49,"areaCode":30,"accessCode":9,"domainName":"D"})";
  // With access code 9 the digit is removed before the rest is read: 9089 123456 leaves 089123456
  // and so +4989123456, and 9123456 leaves 123456 and so +4930123456. 8123456 has no such digit
  // and stays as it is.
  for (const auto& [domain, input, expected] : std::initializer_list<Conversion>{
           {kGerman, "sip:201@h;x", "sip:201@h;x"},
           {kGerman, "sip:4930555000@D", "sip:+4930555000@D"},
           {kOutsideLine, "900442079460000", "sip:+442079460000@D"},
           {kOutsideLine, "9089 123456", "sip:+4989123456@D"},
           {kOutsideLine, "9123456", "sip:+4930123456@D"},
           {kOutsideLine, "8123456", "sip:8123456@D"},
       }) {
    EXPECT_EQ(pjsip::to_canonical(withDomain(domain), input), expected) << input;
  }
  EXPECT_EQ(pjsip::from_canonical(withDomain(kOutsideLine), "sip:-201@D"), "sip:201@D");
  EXPECT_EQ(pjsip::from_canonical(withDomain(kOutsideLine), "0301234567"), "sip:90301234567@D");
}

TEST_F(Dialling, NationalForms) {
  // A number that ends with the area code and an internal one have no national form. Under country
  // code 1 the form depends on the number: 310 is put in brackets, 416 and 600 get 1- in front.
  for (const auto& [domain, input, expected] : std::initializer_list<Conversion>{
           {kGerman, "+49301234567", "0301234567"},
           {kGerman, "+442079460000", "00442079460000"},
           {kGerman, "+4930", "none"},
           {kGerman, "-123456", "none"},
           {kAmerican, "+13105550123", "(310)555-0123"},
           {kAmerican, "+14165550123", "1-416-555-0123"},
           {R"({"countryCode":1})", "+16005550123", "1-600-555-0123"},
       }) {
    EXPECT_EQ(national_from_canonical(withDomain(domain), input).value_or("none"), expected) << input;
  }
}

// Without its country code nobody knows the own country: any code put in front of a national number would name
// another one. Every converter that completes a national number keeps it as it was dialled instead.
TEST_F(Dialling, WithoutACountryCodeANationalNumberStaysNational) {
  using Converter = std::string (*)(const Association&, std::string_view);
  // Some converters return a string and some an optional, so they cannot stand in one table.
  // Lambdas without captures convert to a common function pointer type, and an empty optional
  // becomes none, which matches no expected text here.
  constexpr Converter dialled = [](const Association& assoc, std::string_view text) {
    return to_canonical(assoc, text);
  };
  constexpr Converter indicated = [](const Association& assoc, std::string_view uri) {
    return pjsip::to_canonical(assoc, uri);
  };
  constexpr Converter reported = [](const Association& assoc, std::string_view uri) {
    return sipcsta::to_canonical(assoc, uri).value_or("none");
  };
  constexpr Converter to_server = [](const Association& assoc, std::string_view text) {
    return velmor_ostrel::normalizeOutboundURI(assoc, text).value_or("none");
  };
  constexpr Converter to_desk_phone = [](const Association& assoc, std::string_view text) {
    return sipcsta::normalizeOutboundURI(assoc, text);
  };
  constexpr Converter national = [](const Association& assoc, std::string_view uri) {
    return national_from_canonical(assoc, uri).value_or("none");
  };
  // The area code 30 is set, yet 1234567 is not completed with it. Numbers that bring their
  // country, with + or 00, still become canonical; and since 49 cannot be recognised as the own
  // country, +49301234567 is dialled as 0049301234567.
  for (const auto& [convert, input, expected] : std::initializer_list<std::tuple<Converter, const char*, const char*>>{
           {dialled, "030/1234567", "sip:0301234567@D"},
           {dialled, "0171 234 5678", "sip:01712345678@D"},
           {dialled, "(030) 1234567", "sip:0301234567@D"},
           {dialled, "1234567", "sip:1234567@D"},
           {dialled, "0049 30 1234567", "sip:+49301234567@D"},
           {dialled, "+49 30 1234567", "sip:+49301234567@D"},
           {indicated, "sip:0301234567@D", "sip:0301234567@D"},
           {indicated, "1234567", "sip:1234567@D"},
           {indicated, "0049301234567", "sip:+49301234567@D"},
           {reported, "sip:0301234567@D;x", "sip:0301234567@D"},
           {reported, "1234567", "sip:1234567@D"},
           {reported, "0049301234567", "sip:+49301234567@D"},
           {to_server, "030/1234567", "0301234567@D"},
           {to_desk_phone, "0171 234 5678", "sip:01712345678@D"},
           {national, "sip:+49301234567@D", "0049301234567"},
       }) {
    EXPECT_EQ(convert(withDomain(R"({"areaCode":30,"domainName":"D"})"), input), expected) << input;
  }
}

// As the attach leaves it when the provisioning names no country.
TEST_F(Dialling, ACallWithoutACountryCodeDialsTheNationalNumber) {
  given(R"({"domain":{"domainName":"pbx.example"}})");
  call("a", "attach", R"({"identification":{"username":"ann","domain":"pbx.example","password":"SECRET"},
                          "server":{"sipProxy":"pbx.example"}})");
  call("m1", "monitorCalls", R"({"stack":"VOIP","monitorUri":"ann@pbx.example"})");
  sip("RegistrationEvent", R"({"acc_id":1,"status":200,"expiration":300})");
  call("c1", "makeCall", R"({"destinationUri":"0171 234 5678"})");
  EXPECT_EQ(lastCall("pjsip.make_call").argument.getChildText("dst_uri"), "sip:01712345678@pbx.example");
}

TEST_F(Dialling, PartyTriplesReplaceOrFillIn) {
  const auto& assoc = withDomain(kGerman);
  const auto report = newInformation();
  replace_uri_and_number(assoc, report, "x", "sip:+49301234567@D");
  replace_uri_and_number(assoc, report, "x", "sip:alice@D");
  EXPECT_THAT(report, Is(R"({"xUri":"sip:alice@D","xNumber":"+49301234567","xNational":"0301234567"})"));

  const auto partial = elementOf(R"({"xUri":"kept","xNumber":""})");
  // Adding fills what is absent or empty: xUri is kept, the empty xNumber becomes 201, and no
  // xNational appears, as an internal number has none.
  add_uri_and_number(assoc, partial, "x", "sip:-201@D");
  EXPECT_THAT(partial, Is(R"({"xUri":"kept","xNumber":"201"})"));
}

TEST_F(Dialling, UrlsAreSplitAndCompleted) {
  const auto split = [](std::string_view url) {
    const auto [scheme, host, port, path] = split_url(url);
    return concat(scheme, '|', host, '|', port, '|', path);
  };
  EXPECT_EQ(split("https://h"), "https|h|443|");
  // A missing scheme counts as http, and the colon after the first slash belongs to the path, not
  // to a port.
  EXPECT_EQ(split("h:8443/x:y"), "http|h|8443|/x:y");
  EXPECT_EQ(split("wss://[fe80::1]:8443"), "wss|fe80::1|8443|");
  EXPECT_EQ(split("ws://h/p"), "http|ws||//h/p");

  EXPECT_EQ(normalize_turn_url(association(), "stun:h"), "stun:h:3478");
  // The default port depends on the scheme, 3478 for stun and 5349 for turns, and is set before
  // the query. Brackets stay here, while split_url removes them.
  EXPECT_EQ(normalize_turn_url(association(), "turns:[::1]?transport=tcp"), "turns:[::1]:5349?transport=tcp");
  EXPECT_EQ(normalize_turn_url(association(), "[fe80::1]:80"), "turn:[fe80::1]:80");
}

TEST_F(Dialling, KeyTablesCopyAndConvert) {
  // The first and third entry write below the same out element, which has to be shared, not
  // replaced. The second finds no source and must not leave an empty never behind.
  static constexpr auto kKeys = std::to_array<KeyMapping>({
      {{"a", "b"}, {"out", "first"}},
      {"missing", {"never", "made"}},
      {"c", {"out", "second"}, replace_by_lowercase},
  });
  const auto dest = newElement("dest");
  copyKeywise(association(), dest, elementOf(R"({"a":{"b":{"deep":"1"}},"c":"TLS"})"), kKeys);
  EXPECT_THAT(dest, Is(R"({"out":{"first":{"deep":"1"},"second":"tls"}})"));
}

TEST_F(Dialling, TheClientOperationNeedsNoUserAgent) {
  restart({.without = {"pjsip"}});
  withDomain(kGerman);
  // other is no number field and is passed over. Each value of indicated gets an entry of its own,
  // and the empty one comes back without normalized fields.
  call("n", "normalizeDiallingNumber", R"({"USERINPUT":"201","other":"1","indicated":["0301234567",""]})");
  EXPECT_THAT(answerOf("n"), Is(R"({"normalized":[
      {"USERINPUT":"201","normalizedUri":"sip:201@D","normalizedNumber":"201"},
      {"indicated":"0301234567","normalizedUri":"sip:+49301234567@D","normalizedNumber":"+49301234567",
       "normalizedNational":"0301234567"},
      {"indicated":""}]})"));

  call("n", "normalizeDiallingNumber", R"({"other":"1"})");
  EXPECT_EQ(resultOf("n"), "MANDATORY_PARAMETER_MISSING");
}

// Single blanks separate the fields, so an empty one shows as two blanks in a row, as the access
// code does in the German settings.
std::string describe(const DiallingSettings& settings) {
  return concat(settings.countryCode, ' ', settings.areaCode, ' ', settings.accessCode, ' ',
                settings.internationalPrefix, ' ', settings.nationalPrefix, ' ', settings.normalizationDigitCount, ' ',
                settings.domainName);
}

// The settings and the canonical forms are kept between conversions, so each way of writing to their sections must be
// seen.
TEST_F(Dialling, EveryWriteToTheSectionsChangesTheSettings) {
  struct Write {
    void (*write)(const Association& assoc);
    const char* expected;
    const char* canonical;  // Of 1234567, which is kept between conversions too.
  };
  // Each row writes in another way or place: changing a text, appending to a section that adds to
  // or outranks domain, replacing or removing a section. With accessCode 0 in force 1234567 lacks
  // the digit and is no longer completed.
  for (const auto& [write, expected, canonical] : std::initializer_list<Write>{
           {[](const Association& assoc) { assoc.getChild("domain").replaceText("countryCode", "43"); },
            "43 30  00 0 5 D", "sip:+43301234567@D"},
           {[](const Association& assoc) { assoc.getChild("domain", "areaCode").setText("40"); }, "49 40  00 0 5 D",
            "sip:+49401234567@D"},
           {[](const Association& assoc) { assoc.appendElement("user").appendText("areaCode", "89"); },
            "49 89  00 0 5 D", "sip:+49891234567@D"},
           {[](const Association& assoc) { assoc.replaceChild(elementOf(R"({"countryCode":1})", "domain")); },
            "1   011 1 5 ", "sip:+1234567@"},
           {[](const Association& assoc) { assoc.appendElement("prefixes").appendText("accessCode", "0"); },
            "49 30 0 00 0 5 D", "sip:1234567@D"},
           {[](const Association& assoc) { assoc.getChild("provisioning").appendText("domainName", "P"); },
            "49 30  00 0 5 P", "sip:+49301234567@P"},
           {[](const Association& assoc) {
              assoc.getChild("domain").removeChild("domainName");
              assoc.replaceChild(elementOf(R"({"domain":"I"})", "identification"));
            },
            "49 30  00 0 5 I", "sip:+49301234567@I"},
           {[](const Association& assoc) { assoc.removeChild("domain"); }, "   00 0 5 ", "sip:1234567@"},
       }) {
    restart();
    const auto& assoc = withDomain(kGerman);
    // These two conversions fill what is kept. Without them the checks after the write would
    // compute everything for the first time and pass even if the write went unnoticed.
    EXPECT_EQ(describe(get_dialing_prefixes(assoc)), "49 30  00 0 5 D");
    EXPECT_EQ(pjsip::to_canonical(assoc, "1234567"), "sip:+49301234567@D");
    write(assoc);
    EXPECT_EQ(describe(get_dialing_prefixes(assoc)), expected);
    EXPECT_EQ(pjsip::to_canonical(assoc, "1234567"), canonical) << expected;
  }
}

}  // namespace
}  // namespace pal::test
