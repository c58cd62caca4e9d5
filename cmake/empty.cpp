// A layer that has no units of its own yet still builds as a library.
