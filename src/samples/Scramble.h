#pragma once

#include <QString>

// The light scrambling of the stored sample list. Both routines walk the bytes of the
// text's UTF-8 form together with the key's, repeating the key: scrambling adds the key
// byte and maps the sums 256 to 510 onto 1 to 255; unscrambling subtracts and maps back.
// The scrambled text holds one character (code 1 to 255) per byte, so it is as long as the
// UTF-8 form. Every text without a NUL character comes back unchanged. There is no length
// limit. Both let the window handle its pending events now and then.

// Throws the invalid-call failure for an empty key.
QString ScrambleText(const QString& text, const QString& key);

// Throws the invalid-call failure for an empty key or a character above code 255 (no
// scrambled text holds one).
QString UnscrambleText(const QString& text, const QString& key);
