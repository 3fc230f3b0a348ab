#!/usr/bin/env bash
# The lock tests once more as a user without privilege. CI runs as root,
# where a way of making lock files that needs a privilege (giving an unnamed
# file its name through its descriptor alone, say) would pass unseen.
# Arguments: the test programs that hold the lock tests.
set -u
filter='LockFileTest.*:Cases/LockEntryRules.*:HostileLockFile.*:Cases/HostileLockFile.*:LockFilesTest.*:LockNameTest.*'
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
        echo "skipped: setpriv cannot drop to an unprivileged user here"
        exit 0
    fi
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
scratch=$(mktemp -d)
chmod 1777 "$scratch"
trap 'rm -rf "$scratch"' EXIT
failed=0
for program in "$@"; do
    TMPDIR="$scratch" HOME="$scratch" "${as_user[@]}" "$program" --gtest_filter="$filter" --gtest_brief=1 || failed=1
done
exit "$failed"
