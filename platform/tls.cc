#include "platform/tls.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "platform/shared_library.h"

namespace morventa {
namespace {

// libcrypto's few functions are found through libssl, which links it.
#define OPENSSL_FUNCTIONS(X)                                                               \
  X(TLS_client_method) X(SSL_CTX_new) X(SSL_CTX_free) X(SSL_CTX_ctrl) X(SSL_CTX_set_options) \
  X(SSL_CTX_set_verify) X(SSL_CTX_set_default_verify_paths) X(SSL_new) X(SSL_free)          \
  X(SSL_set_fd) X(SSL_ctrl) X(SSL_get0_param) X(SSL_connect) X(SSL_get_error)               \
  X(SSL_get_verify_result) X(SSL_shutdown) X(SSL_read) X(SSL_write) X(SSL_pending)          \
  X(ERR_clear_error) X(X509_VERIFY_PARAM_set1_ip_asc) X(X509_VERIFY_PARAM_set1_host)

// OpenSSL is loaded by the first secure link, not by every script. Without
// it no handshake can start, and the link fails as any other would.
MORVENTA_LIBRARY_TABLE(OpenSsl, OpenSslFunctions, OPENSSL_FUNCTIONS, MORVENTA_OPENSSL_SONAME)

}  // namespace

struct TlsLink::Impl {
  explicit Impl(const OpenSsl& library) : ssl(library) {}

  const OpenSsl& ssl;
  SSL_CTX* context = nullptr;
  SSL* connection = nullptr;
  ~Impl() {
    if (connection) {
      ssl.SSL_shutdown(connection);
      ssl.SSL_free(connection);
    }
    ssl.SSL_CTX_free(context);
  }
};

TlsLink::TlsLink(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TlsLink::~TlsLink() = default;

namespace {

TlsLink::Failure FailureOf(const OpenSsl& ssl, SSL* connection, int error, int saved_errno) {
  switch (ssl.SSL_get_verify_result(connection)) {
    case X509_V_OK:
      break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return TlsLink::Failure::kWrongName;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return TlsLink::Failure::kExpired;
    default:
      return TlsLink::Failure::kUntrusted;
  }
  // The wait gave up while the library still wanted the server.
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ||
      (error == SSL_ERROR_SYSCALL && (saved_errno == EAGAIN || saved_errno == EWOULDBLOCK))) {
    return TlsLink::Failure::kTimedOut;
  }
  return TlsLink::Failure::kOther;
}

}  // namespace

std::unique_ptr<TlsLink> TlsLink::Start(int fd, const std::string& host, bool verify,
                                        const HandshakeWait& wait, Failure* why) {
  if (why) *why = Failure::kOther;
  const OpenSsl* library = OpenSslFunctions();
  if (!library) return nullptr;
  const OpenSsl& ssl = *library;
  auto impl = std::make_unique<Impl>(ssl);
  // A context per link: links on different channels never share state, and
  // a link that ends leaves nothing behind for the next one.
  impl->context = ssl.SSL_CTX_new(ssl.TLS_client_method());
  if (!impl->context) return nullptr;
  // A read that met only records without data (session tickets) returns
  // instead of blocking for more, so that readers keep their time-outs.
  // (SSL_CTX_clear_mode and SSL_set_tlsext_host_name are macros over the
  // ctrl functions, written out here as the headers define them.)
  ssl.SSL_CTX_ctrl(impl->context, SSL_CTRL_CLEAR_MODE, SSL_MODE_AUTO_RETRY, nullptr);
  // Many servers close without TLS's close_notify; that is the end of their
  // data (as it is over plain TCP), not a protocol error to report.
  ssl.SSL_CTX_set_options(impl->context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (verify) {
    ssl.SSL_CTX_set_verify(impl->context, SSL_VERIFY_PEER, nullptr);
    if (ssl.SSL_CTX_set_default_verify_paths(impl->context) != 1) return nullptr;
  }
  impl->connection = ssl.SSL_new(impl->context);
  if (!impl->connection || ssl.SSL_set_fd(impl->connection, fd) != 1) return nullptr;
  ssl.SSL_ctrl(impl->connection, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
               const_cast<char*>(host.c_str()));
  if (verify) {
    in_addr address;
    const bool is_address = inet_pton(AF_INET, host.c_str(), &address) == 1;
    X509_VERIFY_PARAM* param = ssl.SSL_get0_param(impl->connection);
    const int ok = is_address ? ssl.X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                              : ssl.X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    if (ok != 1) return nullptr;
  }
  int error = SSL_ERROR_NONE;
  int saved_errno = 0;
  for (;;) {
    errno = 0;
    const int result = ssl.SSL_connect(impl->connection);
    if (result == 1) {
      error = SSL_ERROR_NONE;
      break;
    }
    error = ssl.SSL_get_error(impl->connection, result);
    saved_errno = errno;
    if (error == SSL_ERROR_WANT_READ && wait(POLLIN)) continue;
    if (error == SSL_ERROR_WANT_WRITE && wait(POLLOUT)) continue;
    break;
  }
  if (error != SSL_ERROR_NONE) {
    if (why) *why = FailureOf(ssl, impl->connection, error, saved_errno);
    ssl.ERR_clear_error();
    // Nothing was established: no shutdown is owed to the server.
    ssl.SSL_free(impl->connection);
    impl->connection = nullptr;
    return nullptr;
  }
  if (why) *why = Failure::kNone;
  return std::unique_ptr<TlsLink>(new TlsLink(std::move(impl)));
}

TlsLink::Result TlsLink::Read(char* buffer, int size) {
  impl_->ssl.ERR_clear_error();
  const int n = impl_->ssl.SSL_read(impl_->connection, buffer, size);
  return {n, impl_->ssl.SSL_get_error(impl_->connection, n)};
}

TlsLink::Result TlsLink::Write(const char* bytes, int length) {
  impl_->ssl.ERR_clear_error();
  const int n = impl_->ssl.SSL_write(impl_->connection, bytes, length);
  return {n, impl_->ssl.SSL_get_error(impl_->connection, n)};
}

bool TlsLink::Pending() const { return impl_->ssl.SSL_pending(impl_->connection) != 0; }

}  // namespace morventa
