// A fresh real server for each test, with calls signed as the program signs
// them and sent over raw loopback HTTP.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/apiserver/api_request.h"
#include "tests/apiserver/raw_http.h"
#include "tests/support/reference_server.h"

class ApiServerFixture : public ::testing::Test {
  protected:
    explicit ApiServerFixture(const CReferenceServerOptions& options = CReferenceServerOptions())
        : server(options) {}

    void SetUp() override { ASSERT_TRUE(server.Ready()) << server.Error(); }

    // A call of `method` carrying `data`, signed with the test application.
    CSignedCall Signed(const std::string& method, const std::string& data) const {
        CSignedCall call;
        call.method = method;
        call.key = server.AppKey();
        call.secret = server.Secret();
        call.data = data;
        return call;
    }
    // The test account's Basic credentials.
    std::string Credentials() const { return BasicAuth(server.User(), server.Password()); }
    CRawResponse Post(const std::string& method, const std::string& form,
                      const std::string& authorization) const {
        return RawExchange(server.Port(),
                           RawRequest("POST", "/api/" + method, form, authorization));
    }

    CReferenceServer server;
};
