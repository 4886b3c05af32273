// Every test of a program built with this file runs between StartNetworking
// and StopNetworking, as the program's requests do: Windows sockets work only
// in between (BSD sockets need nothing).
#include <gtest/gtest.h>

#include "net/net_client.h"

namespace {

class CNetworkingEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(StartNetworking()); }
    void TearDown() override { StopNetworking(); }
};

const ::testing::Environment* const kNetworking =
    ::testing::AddGlobalTestEnvironment(new CNetworkingEnvironment);

}  // namespace
