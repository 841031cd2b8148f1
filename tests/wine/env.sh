# Sourced by the Wine scripts: the environment of a test session in SESSION (a directory with the
# prefix, the Xvfb display number and the process ids), for ARCH win64 or win32.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SESSION=$(realpath -m "$SESSION")
export WINEPREFIX="$SESSION/prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# DLLs a test plants in a game folder: a DLL of that name beside a program is loaded before the
# system's, as Windows does for DLLs that are not among its known ones.
[ -z "${E2E_PLANTED_DLLS:-}" ] || WINEDLLOVERRIDES+=";$E2E_PLANTED_DLLS=n,b"
# The locale gives Wine its ANSI code page: zh_CN (936) unless a test asks for another.
export LANG=${WINE_LOCALE:-zh_CN.UTF-8} LC_ALL=${WINE_LOCALE:-zh_CN.UTF-8}
export WINE64=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver
# The screen of the session's display and of every virtual desktop on it; the end-to-end driver
# reads it to know where a centred window belongs.
export WINE_SCREEN_SIZE=1024x768
[ -f "$SESSION/display" ] && export DISPLAY=":$(cat "$SESSION/display")"

# 32-bit programs run through Debian's 32-bit Wine loader, which only qemu-i386 can run on this
# kernel: every such launch goes through a private namespace whose binfmt_misc sends i386 ELF
# files to qemu.
in_session() {
  if [ "$ARCH" = win32 ]; then
    QEMU_I386_BINFMT="$root/.deps/qemu-i386/i386-binfmt-P" \
      unshare --user --map-root-user --mount --fork --kill-child -- bash -c '
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
        printf "%s" ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$QEMU_I386_BINFMT:OPF" \
          > /proc/sys/fs/binfmt_misc/register
        exec "$@"' in_session "$@"
  else
    "$@"
  fi
}

# A path of this machine as Wine's programs name it: drive Z: is the Unix root.
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
