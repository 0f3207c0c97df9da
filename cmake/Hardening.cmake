# Hardening the way Debian builds its own packages: what `dpkg-buildflags` gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (fortified C library calls, stack protector, format
# checks, read-only relocations bound at start, position-independent executables). It applies
# to the optimised builds (Release, RelWithDebInfo, MinSizeRel) of everything the build links,
# so to the two programs and the Android library alike. The sanitizer and fuzz builds keep
# their own flags (fortified calls hide faults from AddressSanitizer), and the browser build
# has no such thing in WebAssembly.
option(SHAPE_HARDEN "Build optimised binaries with Debian's hardening flags" ON)

set(SHAPE_HARDENED OFF)
if(SHAPE_HARDEN AND NOT SHAPE_SANITIZE AND NOT SHAPE_FUZZ AND NOT EMSCRIPTEN)
  set(SHAPE_HARDENED ON)
  # The static layers are already position-independent; this makes the executables PIE too,
  # whatever the compiler's default.
  include(CheckPIESupported)
  check_pie_supported()
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # -U first: some toolchains predefine another level, and a second -D would only warn.
  add_compile_options(
    "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("$<${optimised}:-Wl,-z,relro;-Wl,-z,now>")
  unset(optimised)
endif()
