#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

struct sqlite3;

namespace db {

// The keys the database files are encrypted with, stretched from the passphrase once per run.
//
// The engine turns a passphrase into a file's key with PBKDF2-HMAC-SHA1, 64,000 rounds over the
// salt in the file's first 16 bytes: tens of milliseconds, and the program opens many connections
// to the same file (the shared one, each selection dialog, each history database). So the key is
// stretched here, once for each salt and passphrase, and every connection is keyed with the result
// in the engine's raw form x'<key><salt>', which skips the stretching. The files do not change: the
// same salt, the same key, readable with the passphrase by any reader of this format (the sqlcipher
// shell among them). A new file gets a random salt here, as the engine would give it, and the
// engine writes that salt into the file's first page.
//
// The stretched keys stay in this process's memory, never on disk and never in a message; they
// are wiped by forgetDerivedKeys and at the program's end.

// The text sqlite3_key takes for the file at `path` with `passphrase`; wiped when it goes.
class KeyText {
public:
    explicit KeyText(QByteArray text)
        : m_text(std::move(text))
    {
    }
    ~KeyText();
    KeyText(const KeyText&) = delete;
    KeyText& operator=(const KeyText&) = delete;
    const char* data() const { return m_text.constData(); }
    int size() const { return int(m_text.size()); }

private:
    QByteArray m_text;
};

// The raw key text for the main file of `connection`, opened and not yet keyed: the salt the file
// holds (a new random one for a file shorter than a salt) and the passphrase stretched over it,
// stretched only when this run has not done so before. The salt is read through the engine's own
// descriptor of the file, never one of ours: closing any descriptor of a file drops every lock the
// process holds on it, and another program that then finds the file unlocked may fold the
// write-ahead log into it and delete the log while this process still writes there.
KeyText derivedKeyText(sqlite3* connection, const QByteArray& passphrase);

// The raw key text for a file that is yet to be made: a new random salt.
KeyText newFileKeyText(const QByteArray& passphrase);

// Starts stretching the passphrase for the file at `path` on a thread of its own, so that the
// first connection of the run finds the key ready or nearly so. Does nothing for a file that is
// not there yet (its salt is made at its first open). The salt is read through the engine, as above.
void deriveKeyAhead(const QString& path, const QByteArray& passphrase);

// Wipes every stretched key; the next connection stretches again.
void forgetDerivedKeys();

// How often this run has stretched a passphrase: a connection keyed from the kept key adds none.
int keyDerivations();

} // namespace db
