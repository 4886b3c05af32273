// The signed envelope every web API call carries: the application key, the
// data, a timestamp in the server's time and the signature (the "hash") of
// the other three under the application's secret, which never travels. It
// goes form-encoded as the body, or for a GET as the URL's query.
#pragma once

#include <string>

#include "webapi/form_encoding.h"

// The envelope's field names.
constexpr char kEnvelopeKeyField[] = "key";
constexpr char kEnvelopeDataField[] = "data";
constexpr char kEnvelopeTimestampField[] = "timestamp";
constexpr char kEnvelopeHashField[] = "hash";
// The clock check's one query field (not signed): the client's time in
// seconds; the answer is the seconds to add to it.
constexpr char kTimeCheckField[] = "timeCheck";

struct SEnvelope {
    std::string key;
    std::string data;
    std::string timestamp;  // decimal seconds, as sent: the signed text holds it
    std::string hash;
};

// "METHOD?key=K&data=D&timestamp=T" with the raw (not encoded) values: the
// text the signature covers.
std::string SignedText(const std::string& method, const SEnvelope& envelope);

// The signature of the envelope for `method` under `secret`.
std::string EnvelopeSignature(const std::string& method, const SEnvelope& envelope,
                              const std::string& secret);

// "key=K&data=D&timestamp=T&hash=H" with the data form-encoded, its spaces
// written as `space` says. The other values go as they are: the key is
// letters and digits, the timestamp digits after an optional minus, the
// hash hex digits, none of which a form reader decodes differently.
std::string EnvelopeForm(const SEnvelope& envelope, EFormSpace space);

// Takes the four fields from decoded form fields (others are ignored);
// false when one is missing.
bool ReadEnvelope(const CFormFields& form, SEnvelope& out);
