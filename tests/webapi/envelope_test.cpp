// The signed envelope: the text the signature covers, the form the client
// sends and the fields the server takes from it, against texts written out
// by hand and an independent HMAC-SHA-256.
#include "webapi/envelope.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/util/oracle.h"

namespace {

const char kKey[] = "AppKey0123456789abcdefghijk";     // 27 letters and digits
const char kSecret[] = "Secret0123456789abcdefghijk";  // likewise
// A signature's shape, for the layout tests: 64 lowercase hex digits.
const char kHash[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

SEnvelope Envelope(const std::string& data, const std::string& timestamp) {
    SEnvelope envelope;
    envelope.key = kKey;
    envelope.data = data;
    envelope.timestamp = timestamp;
    envelope.hash = kHash;
    return envelope;
}

TEST(EnvelopeTest, SignedTextHoldsTheRawValuesWithoutTheHash) {
    const struct {
        const char* method;
        std::string data;
        std::string expected;
    } cases[] = {
        {"login", "{}", std::string("login?key=") + kKey + "&data={}&timestamp=1700000000"},
        {"login", "", std::string("login?key=") + kKey + "&data=&timestamp=1700000000"},
        {"glStats", "{\"a\":\"b c&d=e\"}",
         std::string("glStats?key=") + kKey + "&data={\"a\":\"b c&d=e\"}&timestamp=1700000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignedText(c.method, Envelope(c.data, "1700000000")), c.expected);
    }
}

TEST(EnvelopeTest, FormEncodesTheDataAlone) {
    const struct {
        std::string data;
        std::string timestamp;
        EFormSpace space;
        const char* encodedData;
    } cases[] = {
        {"{}", "1700000000", EFormSpace::kPlus, "%7b%7d"},
        {"", "1700000000", EFormSpace::kPlus, ""},
        {"a b", "1700000000", EFormSpace::kPlus, "a+b"},
        {"a b", "1700000000", EFormSpace::kPercent, "a%20b"},
        {"{\"glVendor\":\"Mesa/X.org\"}", "4102444800", EFormSpace::kPlus,
         "%7b%22glVendor%22%3a%22Mesa%2fX%2eorg%22%7d"},
        {"{}", "-37", EFormSpace::kPlus, "%7b%7d"},
    };
    for (const auto& c : cases) {
        const std::string expected = std::string("key=") + kKey + "&data=" + c.encodedData +
                                     "&timestamp=" + c.timestamp + "&hash=" + kHash;
        EXPECT_EQ(EnvelopeForm(Envelope(c.data, c.timestamp), c.space), expected);
    }
}

TEST(EnvelopeTest, SignatureCoversMethodKeyDataAndTimestamp) {
    const SEnvelope signedOne = Envelope("{}", "1700000000");
    const std::string signature = EnvelopeSignature("login", signedOne, kSecret);
    EXPECT_EQ(signature,
              OracleHmacSha256Hex(
                  std::string("login?key=") + kKey + "&data={}&timestamp=1700000000", kSecret));

    SEnvelope otherKey = signedOne;
    otherKey.key[0] = 'B';
    SEnvelope otherData = signedOne;
    otherData.data = "{ }";
    SEnvelope otherTime = signedOne;
    otherTime.timestamp = "1700000001";
    SEnvelope otherHash = signedOne;
    otherHash.hash = "x";
    EXPECT_NE(EnvelopeSignature("glStats", signedOne, kSecret), signature);
    EXPECT_NE(EnvelopeSignature("login", signedOne, std::string(kSecret) + "x"), signature);
    EXPECT_NE(EnvelopeSignature("login", otherKey, kSecret), signature);
    EXPECT_NE(EnvelopeSignature("login", otherData, kSecret), signature);
    EXPECT_NE(EnvelopeSignature("login", otherTime, kSecret), signature);
    EXPECT_EQ(EnvelopeSignature("login", otherHash, kSecret), signature)
        << "the hash does not sign itself";
}

TEST(EnvelopeTest, ReadsAllFourFieldsOrNothing) {
    const CFormFields form = {
        {"key", "K"}, {"data", "D"}, {"timestamp", "7"}, {"hash", "H"}, {"extra", "x"}};
    SEnvelope envelope;
    ASSERT_TRUE(ReadEnvelope(form, envelope));
    EXPECT_EQ(envelope.key, "K");
    EXPECT_EQ(envelope.data, "D");
    EXPECT_EQ(envelope.timestamp, "7");
    EXPECT_EQ(envelope.hash, "H");
    for (const char* missing : {"key", "data", "timestamp", "hash"}) {
        CFormFields partial = form;
        partial.erase(missing);
        EXPECT_FALSE(ReadEnvelope(partial, envelope)) << missing;
    }
}

// What the client writes, the server reads back as the same envelope, with
// a signature that still holds.
TEST(EnvelopeTest, TheFormReadsBackAsTheSignedEnvelope) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    for (EFormSpace space : {EFormSpace::kPlus, EFormSpace::kPercent}) {
        for (const std::string& data : {std::string("{\"a\":\"b c\"}"), everyByte}) {
            SEnvelope sent = Envelope(data, "-1700000000");
            sent.hash = EnvelopeSignature("glStats", sent, kSecret);
            CFormFields form;
            SEnvelope received;
            ASSERT_TRUE(ParseForm(EnvelopeForm(sent, space), form));
            ASSERT_TRUE(ReadEnvelope(form, received));
            EXPECT_EQ(received.key, sent.key);
            EXPECT_EQ(received.data, sent.data);
            EXPECT_EQ(received.timestamp, sent.timestamp);
            EXPECT_EQ(received.hash, EnvelopeSignature("glStats", received, kSecret));
        }
    }
}

}  // namespace
