#!/bin/sh
# Builds the Debian package from the build folder's programs, reads it (dpkg-deb -c, -f),
# unpacks it into a throw-away root (dpkg -x) and runs the installed programs from there:
# nothing they need may lie in the build folder. Then systemd-analyze verify on the unit.
# Usage: check_package.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/qzt_*.deb)
[ -f "$deb" ] || fail "no package"

# The files: the programs, the unit and its user, the desktop entry and icon.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/files"
for f in usr/bin/qzt usr/bin/qzt-data usr/bin/qzt-contacts \
  usr/lib/systemd/system/qzt.service usr/lib/sysusers.d/qzt.conf \
  usr/share/applications/qzt.desktop usr/share/icons/hicolor/scalable/apps/qzt.svg \
  usr/share/qzt/systemd/clock.conf; do
  grep -qx "$f" "$work/files" || fail "$f is not in the package"
done
if grep -v '^usr/' "$work/files" | grep -v '^$' | grep -q .; then
  fail "files outside /usr: $(grep -v '^usr/' "$work/files")"
fi
grep -q '^var/' "$work/files" && fail "the package must not own the show folder"

# The control fields: Depends from the shared libraries, plus the font and Qt's texts.
[ "$(dpkg-deb -f "$deb" Package)" = qzt ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libstdc++6 libqt6widgets6 libportaudio2 libsndfile1 librtmidi6 libasound2 \
  fonts-ipafont-gothic qt6-translations-l10n; do
  echo "$depends" | grep -q "$d" || fail "Depends lacks $d: $depends"
done
dpkg-deb -I "$deb" postinst | grep -q systemd-sysusers || fail "postinst makes no user"
for script in postinst prerm postrm; do
  dpkg-deb -I "$deb" "$script" >"$work/$script" || fail "no $script"
  sh -n "$work/$script" || fail "$script does not parse"
done

# Installed into a throw-away root, the programs run from there.
root="$work/root"
dpkg -x "$deb" "$root"
version=$("$root/usr/bin/qzt" --version) || fail "qzt --version"
echo "$version" | grep -q "1\.0" || fail "version: $version"
"$root/usr/bin/qzt-data" demo "$root/var/lib/qzt/show" >/dev/null || fail "qzt-data demo"
"$root/usr/bin/qzt-data" info "$root/var/lib/qzt/show" | grep -q "scenes: 8 of 2000" ||
  fail "qzt-data info on the demo"

# The service user and the device groups, made in the root as postinst makes them.
mkdir -p "$root/etc"
systemd-sysusers --root="$root" qzt.conf >/dev/null 2>&1 || fail "systemd-sysusers qzt.conf"
grep -q '^qzt:.*:/var/lib/qzt:' "$root/etc/passwd" || fail "no user qzt"
for g in qzt dialout audio gpio; do
  grep -q "^$g:" "$root/etc/group" || fail "no group $g"
done

# The unit as installed; its programs are looked up in the throw-away root.
unit="$work/unit/qzt.service"
mkdir -p "$work/unit"
sed "s|/usr/bin/|$root/usr/bin/|g" "$root/usr/lib/systemd/system/qzt.service" >"$unit"
for key in 'User=qzt' 'StateDirectory=qzt' 'Restart=on-failure' 'ProtectSystem=strict' \
  'ProtectHome=yes' 'PrivateTmp=yes' 'NoNewPrivileges=yes' 'SupplementaryGroups=dialout audio gpio' \
  'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK' 'AmbientCapabilities=CAP_SYS_NICE' \
  'TimeoutStopSec=' "ExecStart=$root/usr/bin/qzt --headless --folder /var/lib/qzt/show"; do
  grep -q "^$key" "$unit" || fail "the unit lacks $key"
done
verify=$(systemd-analyze verify "$unit" 2>&1) || fail "systemd-analyze verify: $verify"
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
echo "package $(basename "$deb"): contents, Depends, installed programs and unit checked"
