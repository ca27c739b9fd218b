// The library that holds the test files' precompiled header: it needs one source of its own.
