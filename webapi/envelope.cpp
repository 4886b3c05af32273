#include "webapi/envelope.h"

#include "webapi/signature.h"

namespace {

std::string Field(const char* name, const std::string& value) {
    return std::string(name) + "=" + value;
}

}  // namespace

std::string SignedText(const std::string& method, const SEnvelope& envelope) {
    return method + "?" + Field(kEnvelopeKeyField, envelope.key) + "&" +
           Field(kEnvelopeDataField, envelope.data) + "&" +
           Field(kEnvelopeTimestampField, envelope.timestamp);
}

std::string EnvelopeSignature(const std::string& method, const SEnvelope& envelope,
                              const std::string& secret) {
    return SignText(SignedText(method, envelope), secret);
}

std::string EnvelopeForm(const SEnvelope& envelope, EFormSpace space) {
    return Field(kEnvelopeKeyField, envelope.key) + "&" +
           Field(kEnvelopeDataField, FormEncode(envelope.data, space)) + "&" +
           Field(kEnvelopeTimestampField, envelope.timestamp) + "&" +
           Field(kEnvelopeHashField, envelope.hash);
}

bool ReadEnvelope(const CFormFields& form, SEnvelope& out) {
    const struct {
        const char* name;
        std::string* value;
    } fields[] = {
        {kEnvelopeKeyField, &out.key},
        {kEnvelopeDataField, &out.data},
        {kEnvelopeTimestampField, &out.timestamp},
        {kEnvelopeHashField, &out.hash},
    };
    for (const auto& field : fields) {
        const auto it = form.find(field.name);
        if (it == form.end()) {
            return false;
        }
        *field.value = it->second;
    }
    return true;
}
