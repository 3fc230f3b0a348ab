# Real users and a group for the tests where permissions matter (CI runs as
# root, which permission bits would not stop). Source after common.sh.
# Names begin with E2E_USER_PREFIX (default "dmt") and the test's process
# id; all of them go again when the script ends.
#   e2e_group           the name of the test's group (made by e2e_users)
#   e2e_users A B ...   makes the group and a user <prefix>A ... in it
#   e2e_outsider Z      a user outside the group
#   as_user A CMD...    runs CMD as that user, with its groups, umask 002
e2e_user_prefix="${E2E_USER_PREFIX:-dmt}$$"
e2e_group="${e2e_user_prefix}g"
e2e_made_users=()
e2e_made_group=false

e2e_users_cleanup() {
    local u
    for u in "${e2e_made_users[@]}"; do userdel "$u" 2>/dev/null; done
    $e2e_made_group && groupdel "$e2e_group" 2>/dev/null
    return 0
}
trap 'e2e_users_cleanup; e2e_cleanup' EXIT

# Succeeds when users can be made here (root with useradd); otherwise says
# why. Callers skip their checks then.
e2e_can_make_users() {
    [ "$(id -u)" -eq 0 ] && command -v useradd >/dev/null && command -v setpriv >/dev/null && return 0
    echo "skipped: making test users needs root, useradd and setpriv"
    return 1
}

e2e_users() {
    local name
    groupadd "$e2e_group" && e2e_made_group=true || return 1
    for name in "$@"; do
        useradd -M -N -g "$e2e_group" -s /bin/sh "$e2e_user_prefix$name" || return 1
        e2e_made_users+=("$e2e_user_prefix$name")
    done
}
e2e_outsider() {
    useradd -M -U -s /bin/sh "$e2e_user_prefix$1" || return 1
    e2e_made_users+=("$e2e_user_prefix$1")
}
user_name() { echo "$e2e_user_prefix$1"; }

as_user() {
    local who="$e2e_user_prefix$1"; shift
    setpriv --reuid="$who" --regid="$(id -g "$who")" --init-groups \
        sh -c 'umask 002; cd /; exec "$@"' as_user "$@"
}

# Accounts made with fixed names (useradd -U) go with their own groups:
# remove_logins NAME...; names not there are passed over.
remove_logins() {
    local u
    for u in "$@"; do
        userdel -f "$u" 2>/dev/null
        getent group "$u" >/dev/null && groupdel "$u" 2>/dev/null
    done
    return 0
}
