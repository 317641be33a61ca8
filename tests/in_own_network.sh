#!/bin/sh
# Runs one test program in a network namespace of its own, where only its loopback is up:
# the Art-Net port, the test veth and the peers' ports then belong to that test alone, and
# the network tests run side by side. Listing the tests sends nothing and runs as it is, so
# that building needs no right to make namespaces.
# Usage: in_own_network.sh PROGRAM [ARGUMENT...]
case "${2:-}" in
  --gtest_list_tests) exec "$@" ;;
esac
user=""
[ "$(id -u)" -ne 0 ] && user="-r"
exec unshare $user -n sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
