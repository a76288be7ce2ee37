/*
 * Gets the opening SPNEGO token for a service through GSSAPI, and the name of the default
 * credential. A token takes three steps: acquire a credential, by password or from the user's own
 * cache, import the service name, and start a security context whose first output is the token.
 * The handles live in small owner types, so every return and throw releases them. Failures throw
 * while a token is made, but give an empty string when only the name is asked for.
 */
#include "platform/sspi/NegotiateToken.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#include <gssapi/gssapi_krb5.h>

#include <stdexcept>

namespace platform {
namespace {

// The length leaves out the literal's terminating zero. The cast is needed because the GSSAPI
// structure holds a plain pointer; the bytes are only read.
gss_OID_desc spnegoOid{6, const_cast<char*>("\x2b\x06\x01\x05\x05\x02")};

// This and the next three types release their handle at scope end, each with its own `minor`, so
// that cleanup doesn't touch the caller's status.
struct Name {
    gss_name_t name = GSS_C_NO_NAME;
    ~Name() { OM_uint32 minor = 0; if (name != GSS_C_NO_NAME) gss_release_name(&minor, &name); }
};
struct Credential {
    gss_cred_id_t cred = GSS_C_NO_CREDENTIAL;
    ~Credential() { OM_uint32 minor = 0; if (cred != GSS_C_NO_CREDENTIAL) gss_release_cred(&minor, &cred); }
};
struct Context {
    gss_ctx_id_t ctx = GSS_C_NO_CONTEXT;
    ~Context() { OM_uint32 minor = 0; if (ctx != GSS_C_NO_CONTEXT) gss_delete_sec_context(&minor, &ctx, GSS_C_NO_BUFFER); }
};
struct Buffer {
    gss_buffer_desc buffer{0, nullptr};
    ~Buffer() { OM_uint32 minor = 0; gss_release_buffer(&minor, &buffer); }
};

// `out` must still be empty, as a handle already in it would be overwritten and lost. The buffer
// only borrows `text` for the call.
bool importName(const std::string& text, gss_OID type, Name& out)
{
    OM_uint32 minor = 0;
    gss_buffer_desc buffer{text.size(), const_cast<char*>(text.data())};
    return gss_import_name(&minor, &buffer, type, &out.name) == GSS_S_COMPLETE;
}

void acquireWithPassword(const std::string& user, const std::string& domain, const Secret& password,
                         Credential& out)
{
    Name name;
    // "user" and "REALM" give "user@REALM"; without a domain the Kerberos library settles the
    // realm.
    const std::string principal = domain.empty() ? user : user + "@" + domain;
    if (!importName(principal, GSS_C_NT_USER_NAME, name))
        throw std::runtime_error("AcquireCredentialsHandle failed");
    // Limits the credential to SPNEGO, the mechanism the context is later started with.
    gss_OID_set_desc mechs{1, &spnegoOid};
    gss_buffer_desc secret{password.size(), const_cast<char*>(password.reveal().data())};
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_acquire_cred_with_password(&minor, name.name, &secret, GSS_C_INDEFINITE, &mechs,
                                                           GSS_C_INITIATE, &out.cred, nullptr, nullptr);
    if (GSS_ERROR(major))
        throw std::runtime_error("AcquireCredentialsHandle failed");
}

void acquireDefault(Credential& out)
{
    gss_OID_set_desc mechs{1, &spnegoOid};
    OM_uint32 minor = 0;
    // No name asks for the default identity, and GSS_C_INITIATE for a credential that can only
    // start contexts, not accept them.
    const OM_uint32 major = gss_acquire_cred(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechs, GSS_C_INITIATE,
                                             &out.cred, nullptr, nullptr);
    if (GSS_ERROR(major))
        throw std::runtime_error("AcquireCredentialsHandle failed");
}

}  // namespace

std::string defaultNegotiatePrincipal()
{
    Credential credential;
    try {
        acquireDefault(credential);
    } catch (const std::runtime_error&) {
        return {};
    }
    Name name;
    OM_uint32 minor = 0;
    if (gss_inquire_cred(&minor, credential.cred, &name.name, nullptr, nullptr, nullptr) != GSS_S_COMPLETE)
        return {};
    Buffer text;
    if (gss_display_name(&minor, name.name, &text.buffer, nullptr) != GSS_S_COMPLETE)
        return {};
    // Built with the explicit length, since a GSSAPI buffer need not end in a zero byte. The copy
    // is made before `text` releases it.
    return std::string(static_cast<const char*>(text.buffer.value), text.buffer.length);
}

std::vector<unsigned char> negotiateInitialToken(const std::string& target, const std::string& user,
                                                 const std::string& domain, Secret password)
{
    Credential credential;
    // Both are needed: a user name without a password falls back to the default credential.
    if (!user.empty() && !password.empty())
        acquireWithPassword(user, domain, password, credential);
    else
        acquireDefault(credential);
    // Only the credential is needed from here on, so the password is dropped before the context is
    // started.
    password = Secret();

    Name service;
    if (!importName(target, GSS_C_NT_HOSTBASED_SERVICE, service))
        throw std::runtime_error("InitializeSecurityContext failed");
    Context context;
    Buffer token;
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_init_sec_context(&minor, credential.cred, &context.ctx, service.name, &spnegoOid,
                                                 GSS_C_CONF_FLAG, GSS_C_INDEFINITE, GSS_C_NO_CHANNEL_BINDINGS,
                                                 GSS_C_NO_BUFFER, nullptr, &token.buffer, nullptr, nullptr);
    // "Continue needed" is the usual result, as the context still waits for the service's answer.
    // That answer can't be handled here: the context ends with this call.
    if (major != GSS_S_COMPLETE && major != GSS_S_CONTINUE_NEEDED)
        throw std::runtime_error("InitializeSecurityContext failed");
    const auto* bytes = static_cast<const unsigned char*>(token.buffer.value);
    return std::vector<unsigned char>(bytes, bytes + token.buffer.length);
}

}  // namespace platform
