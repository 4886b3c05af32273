/*
 * Signs in over raw HTTP, so that a test can pick the address each client connects from and the
 * forwarding fields it sends, and reads the throttle's decision from the answer's status alone.
 */
#include "tests/apiserver/sign_in_probe.h"

#include <gtest/gtest.h>

#include "tests/apiserver/api_request.h"

CRawResponse CSignInProbe::Login(const std::string& user, const std::string& password,
                                 const SSender& sender) const {
    CSignedCall call;
    call.key = server.AppKey();
    call.secret = server.Secret();
    std::string request = RawRequest("POST", "/api/login", call.Form(), BasicAuth(user, password));
    // The fields go in right after the request line, ahead of the other headers. Moving the
    // position past each inserted line keeps their order; a fixed position would reverse them.
    size_t at = request.find("\r\n") + 2;
    for (const std::string& field : sender.forwardedFor) {
        const std::string line = "X-Forwarded-For: " + field + "\r\n";
        request.insert(at, line);
        at += line.size();
    }
    return RawExchange(port, request, sender.source);
}

bool CSignInProbe::Throttled(const std::string& user, const SenderOf& senderOf) const {
    for (int i = 0; i < kMaxGuesses; ++i) {
        CRawResponse answer = Login(user, "guess " + std::to_string(i), senderOf(i));
        if (answer.status == 429) {
            return true;
        }
        EXPECT_EQ(answer.status, 401) << answer.body;
    }
    return false;
}

void CSignInProbe::EachCheckedOnItsOwn(const std::string& user, const SenderOf& senderOf) const {
    for (int round = 0; round < kFreeFailuresPerClient; ++round) {
        for (int i = 0; i < kClients; ++i) {
            EXPECT_EQ(Login(user, "wrong " + std::to_string(round), senderOf(i)).status, 401)
                << "client " << i << ", round " << round;
        }
    }
}
