#pragma once
// An SQLite VFS over the default Windows one that serves the memory-mapped page reads of a
// main database file from one read-only mapping of that file per process, shared by every
// connection that has the file open through it. SQLite's own Windows VFS maps the whole file
// once per connection: a few connections to a large file would take more address space than a
// 32-bit process has, and each one that cannot map falls back to reading every page.
//
// The mapping of a file (its full path as SQLite gives it, compared without regard to case) is
// made when a connection first reads a page through it, of min(file size, that connection's
// mmap_size), and goes away with the last connection that has the file open: nothing keeps the
// file open or mapped after that. Pages beyond the mapping (a file that grew since it was
// mapped) and every page when the mapping could not be made are read the ordinary way.
// Journals, temporary files and every other call pass through unchanged.
class SharedMapVfs {
public:
    // Registers the VFS once (not as the default) and returns its name, for sqlite3_open_v2's
    // zVfs argument; nullptr where it could not be registered, or outside Windows, where the
    // default VFS is used.
    static const char* Name();
};
