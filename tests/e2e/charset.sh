#!/usr/bin/env bash
# Linux text at the edges, with the mailbox files CP437 with CR LF: a UTF-8
# file sent from the command line is stored as CP437 and read back as
# itself; File and lpr get UTF-8 with LF; a CP437 file is taken byte for
# byte; headless output follows the locale; a typed character CP437 lacks
# rings the bell.
. "${E2E_LIB:?run the end-to-end scripts through ctest, which sets E2E_LIB and MAIL_BIN}/common.sh" || exit 1
. "$E2E_LIB/mailbox.sh"

M=$E2E_MAIL
W=$E2E_WORK
LPR_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/lpr" && pwd)
NOW="2026-12-22 10:30:00"
STAMP="10:30 - Tuesday, 22 Dec 26"
for u in ANN FRED; do : >"$M/$u"; set_attr "$M/$u" 3; done

# The body lines of the last message in a mailbox, as raw bytes.
body_of() {
    python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
last = data.split(b"\f\r\n")[-2].split(b"\r\n")[:-1]
sys.stdout.buffer.write(b"\n".join(last[5:]) + b"\n")
PY
}

# UTF-8: accents, a dash, the euro sign, CJK and a tab.
printf 'caf\xc3\xa9 \xe2\x80\x93 na\xc3\xafve \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac\n\tJ\xc3\xbcrgen\tend\n' >"$W/utf8.txt"
run_headless_at "$NOW" fred "" utf8.txt ann
check "utf-8 send: code 0" [ "$RC" -eq 0 ]
check "utf-8 send: stored as CP437, the tab expanded" \
    same_bytes <(body_of "$M/ANN") < <(printf 'caf\x82 - na\x8bve EUR ??\n        J\x81rgen  end\n')
whole() { summary "$1" >/dev/null; }
check "utf-8 send: the mailbox keeps CR LF" whole "$M/ANN"

# A CP437 file from DOS: not UTF-8, so every byte is taken as it is.
printf 'Gr\x81\xe1e \xc4\xc4 caf\x82\r\n\xb3 \xe9t\xe9\r\n' >"$W/dos.txt"
run_headless_at "$NOW" fred "" dos.txt ann
check "cp437 send: code 0" [ "$RC" -eq 0 ]
check "cp437 send: byte for byte" same_bytes <(body_of "$M/ANN") < <(printf 'Gr\x81\xe1e \xc4\xc4 caf\x82\n\xb3 \xe9t\xe9\n')

check "cp437 send: the mailbox keeps CR LF" whole "$M/ANN"

# Headless output follows the locale: UTF-8 here (the first message shown),
# ASCII stand-ins under C (the second).
run_headless ann "q"
check "headless utf-8: the letters as themselves" out_has "café - naïve EUR ??"
OUT=$(cd "$W" && printf 'q' | LANG=C MAIL="$M" ID=ann "$MAIL_BIN" 2>&1)
check "headless C: plain ASCII only" bash -c '! LC_ALL=C grep -q "[^ -~]" <<<"$1"' _ "$OUT"
check "headless C: the terminal's stand-ins" out_has "Gr??e -- caf?"

# Read back on the screen, filed and printed: UTF-8 with LF.
tmux_start_with ann ANN "env PATH='$LPR_DIR':\$PATH LPR_RECORD='$W/printed'"
check "screen: the CP437 message" tmux_wait ann "Grüße ── café"
tmux_keys ann n
check "screen: the UTF-8 message read back" tmux_wait ann "café - naïve EUR ??"
check "screen: the tab's spaces" tmux_wait ann "        Jürgen  end"
tmux_keys ann f
tmux_wait ann "File name : $W/" >/dev/null
tmux_keys ann -l "filed.txt"
tmux_keys ann Enter
check "file: back on the message" tmux_wait ann "café - naïve EUR ??"
check "file: Linux text in UTF-8" grep -qx "café - naïve EUR ??" "$W/filed.txt"
check "file: LF line ends only" [ "$(tr -cd '\r' <"$W/filed.txt" | wc -c)" -eq 0 ]
check "file: the blank line after the rule" [ "$(sed -n 2p "$W/filed.txt")" = "" ]
check "file: the layout's lines" same_bytes "$W/filed.txt" < <(
    r='==============================================================================='
    printf '%s\n\nNetwork  Mail  from  ANN'"'"'s  mailbox.\n\nFrom      : FRED\n\n%s\n\n%s\n\n' "$r" "$STAMP" "${r//=/-}"
    printf 'café - naïve EUR ??\n        Jürgen  end\n\n%s\n' "$r")
tmux_keys ann p
check "print: lpr got the job" wait_until test -s "$W/printed"
check "print: the same text as filed" same_bytes "$W/printed" <"$W/filed.txt"

# A typed character CP437 lacks rings the bell and leaves nothing.
tmux_keys ann s
tmux_wait ann "Enter the addressee :" >/dev/null
tmux_keys ann fred Enter
tmux_wait ann "Subject :" >/dev/null
tmux_keys ann Enter
tmux_wait ann "Press ENTER when satisfied" >/dev/null
tmux_keys ann Enter
tmux_wait ann "Press ESCAPE when finished" >/dev/null
bell() { tmux -L "$E2E_TMUX" display -p -t ann '#{window_bell_flag}'; }
check "typing: no bell yet" [ "$(bell)" = 0 ]
tmux_keys ann -l "x€é日y"
check "typing: € and 日 left out, é kept" tmux_wait ann "xéy"
check "typing: the bell rang" [ "$(bell)" = 1 ]
tmux_keys ann Escape
check "typing: sent" tmux_wait ann "From ANN to FRED"
check "typing: stored as CP437" grep -qa $'^x\x82y\r$' "$M/FRED"
tmux_keys ann q
check "ann: quits with code 0" tmux_exit ann 0

finish
