# Sourced by the build scripts. New build folders use Ninja when it is installed (install-deps
# installs it): it schedules every target's units as one graph, so a test program compiles
# while the libraries it links are still being archived, and it needs no dependency-scanning
# pass of its own. A folder configured before keeps the generator it was made with.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
  export CMAKE_GENERATOR=Ninja
fi
