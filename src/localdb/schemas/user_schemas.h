#pragma once

// The user collections: profiles, access-right rows and the last online sign-in, with the
// session token it embeds. No password and no token text lies in the file: a profile keeps an
// empty password at most, a credential a salted slow digest, and a stored token its expiry and
// role only (the token texts belong in the operating system's credential store).

#include "localdb/schema.h"
#include "models/user.h"

namespace kv {

const CollectionSchema<Profile> &profileSchema();
const CollectionSchema<Access> &accessSchema();
const CollectionSchema<Credential> &credentialSchema();
const EmbeddedSchema<Token> &tokenSchema();

} // namespace kv
