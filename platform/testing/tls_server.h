// The server side of the TLS binding, for the tests' local https servers.
// Linked by tests only, so none of it is in the programs.
#pragma once

#include <string>

#include "platform/tls.h"

namespace platform {

// The handshake on an accepted socket with a PEM certificate (chain) and its
// key; no client certificate is asked for. kHandshakeFailed also when the
// files cannot be used. The session then works with TlsSend, TlsReceive and
// EndTls of tls.h.
TlsResult AcceptTls(SocketHandle socket, const std::string& certificateFile,
                    const std::string& keyFile, int timeLimit, TlsSession*& session);
// Whether decrypted bytes wait inside the session, which a wait on the
// socket alone would not see.
bool TlsHasBuffered(TlsSession* session);

}  // namespace platform
