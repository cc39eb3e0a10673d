// The off-screen library keeps a buffer record for every buffer a context was made current on
// until the process ends; the leak check leaves its blocks alone.

#ifdef OBRI_SANITIZE
extern "C" char const *__lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
#endif
