/*
 * ledger: a map from 64-bit keys to strings, and a text file that several
 * maps share, each under a prefix of its own, behind an advisory lock.
 *
 * Ownership: the caller owns every map, every value stored in a map and
 * every array that this module returns. A map stores the caller's value
 * pointers as they are; it never copies, changes or frees a value, and it
 * hands a displaced pointer back to the caller. The values of a map made by
 * Ledger_load were allocated with malloc and are freed by the caller with
 * free(), for example through Ledger_valueArray, before Ledger_dispose.
 *
 * A map has no lock of its own: calls on one map from several threads must
 * be serialised by the caller.
 */
#ifndef TOLVA_LEDGER_H
#define TOLVA_LEDGER_H

#include <stdint.h> /* NOLINT(modernize-deprecated-headers): a C header */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Ledger Ledger; /* NOLINT(modernize-use-using): a C header */

/* A new, empty map, or NULL when memory runs out. */
Ledger* initLedger(void);

/* Frees the map (NULL is allowed), but none of the values it holds. */
void Ledger_dispose(Ledger* map);

/* The number of keys stored. */
int Ledger_size(const Ledger* map);

/*
 * Newly malloc'd arrays of Ledger_size elements, the keys and the values in
 * the same order (see "Order" below), for the caller to free(); NULL when
 * memory runs out. An empty map gives an array of no elements (not NULL).
 */
uint64_t* Ledger_keyArray(const Ledger* map);
char** Ledger_valueArray(const Ledger* map);

/* Removes the key; returns the value it held, or NULL if it was absent. */
char* Ledger_remove(Ledger* map, uint64_t key);

/*
 * Stores the value under the key and returns the value that the key held
 * before, or NULL if it was absent. A NULL value removes the key, as
 * Ledger_remove does. When memory runs out, the map is left as it was and
 * NULL is returned; Ledger_get then tells whether the value was stored.
 */
char* Ledger_put(Ledger* map, uint64_t key, char* value);

/* The value stored under the key, or NULL. */
char* Ledger_get(const Ledger* map, uint64_t key);

/*
 * Reads the entries of one prefix from a map file into a new map. The file
 * must begin with the bytes of header (an empty header matches any file).
 * With doLock non-zero the file's exclusive lock is held while reading.
 * Returns NULL, with errno set, when the file cannot be opened or read, is
 * not a regular file (a FIFO, a device, a directory: it is not even read),
 * does not begin with the header (EINVAL), when the prefix holds a line end between
 * other characters, or when memory runs out; nothing is left allocated then.
 * A signal that interrupts the wait for the lock (a handler installed
 * without SA_RESTART, as for alarm()) ends the wait: NULL, errno EINTR.
 *
 * The path is resolved once; a symbolic link in it is followed, except one
 * in a sticky directory that anyone may write (such as /tmp) that belongs
 * neither to the caller nor to the directory's owner (NULL, errno EACCES).
 */
Ledger* Ledger_load(const char* fileName, const char* prefix, const char* header, int doLock);

/*
 * Writes the map under the prefix into the map file, keeping the lines of
 * the file's other prefixes (when the file begins with the header), and
 * creating the file if needed; the file is found as Ledger_load finds it,
 * and must be a regular file that the caller may write. The save holds the
 * file's lock throughout (a signal ends the wait for it as above, -1 with
 * errno EINTR).
 *
 * The new content goes into a new file that is renamed over the map, so
 * that a reader, a crash or an error sees the old content or the new one
 * whole. Where that cannot serve (a directory the caller may not write,
 * another user's map in /tmp, a map with a second name, a group or mode the
 * new file cannot get), the map is rewritten in place, in an order that a
 * kill or a power loss cannot break: no map loses an entry, and the saved
 * one holds, for every key, its old value or its new one; a reader that
 * takes no lock may see a mixed map meanwhile. ledger(3) gives the rules in
 * full: what each way guarantees and when it is taken, temporary names,
 * owners and modes, and full disks.
 *
 * Returns 0, or -1 with errno set and the file unchanged when it cannot be
 * read, written or replaced (ENOSPC: no room), when a value holds a line end
 * (or the prefix one between other characters), when a process that takes
 * no lock keeps replacing the map (EAGAIN), or when memory runs out; ledger(3)
 * names the two failures that come after the file changed.
 *
 * File format: the header, then lines. The line tag of a prefix is the
 * prefix without leading and trailing white space, with every ':' turned
 * into ';' and every ' ' into '_', followed by " : ". An entry is written
 * as the tag, " ", the key in lowercase hexadecimal, " : ", the value and a
 * line end. A value loads only up to its first white-space character, and
 * an empty value does not load. Lines that begin with ':' are the module's
 * own: no map's, and dropped by every save (ledger(3)).
 *
 * Order: keys are enumerated, and saved, by bucket (the exclusive-or of the
 * key's four low bytes, 0 to 255), then in the order they were stored in
 * their bucket; removing a key moves its bucket's last key into its place.
 */
int Ledger_save(const Ledger* map, const char* fileName, const char* prefix, const char* header);

#ifdef __cplusplus
}
#endif

#endif /* TOLVA_LEDGER_H */
