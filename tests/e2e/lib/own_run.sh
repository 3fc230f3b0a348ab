# For a script that needs root, real users and session records of its own:
# runs the script again in a mount namespace of its own with a tmpfs on
# /run, so that the programs read its session records at the real path and
# nothing of the machine's sessions is seen or touched; or skips, saying
# why. Source it first, before common.sh:
#   . "$E2E_LIB/own_run.sh" SCRIPT-NAME TMPFS-NAME
if [ -z "${E2E_OWN_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: $1 needs root (useradd, a mount namespace)"; exit 0
    fi
    if ! unshare --mount --propagation private true 2>/dev/null; then
        echo "SKIP: $1: this machine forbids mount namespaces (unshare --mount)"; exit 0
    fi
    E2E_OWN_NAMESPACE=1 exec unshare --mount --propagation private bash "$0"
fi
if ! mount -t tmpfs -o mode=755 "$2" /run 2>/dev/null; then
    echo "SKIP: $1: no tmpfs can be mounted on /run here"; exit 0
fi
