#!/usr/bin/env bash
# Runs fleet.yml with ansible-playbook on localhost (connection local) against three emulators
# and a dead address, then the README's example playbook twice on a shop that is this machine: the
# collection from the source tree, korslenta-cli from the build, nothing from the network. The
# playbook asserts on what the modules return and on the requests each emulator logged; here the
# diff display, the password kept out and the absence of warnings are checked in its output.
# Exits 77 (skipped) when ansible-playbook is not installed.
set -euo pipefail
cli=$(realpath "$1")
emulator=$(realpath "$2")
collection=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

command -v ansible-playbook >/dev/null ||
  { echo "skipped: ansible-playbook is not installed"; exit 77; }

work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Starts an emulator with three sample items, the serial given and further options, its request
# log in $work/NAME.log; sets $started to its address.
start_emulator() {
  local name=$1 serial=$2
  shift 2
  # Made here: the background process opens it only once it has started.
  : >"$work/$name.out"
  "$emulator" --listen 127.0.0.1:0 --items 3 --serial "$serial" "$@" >"$work/$name.out" \
    2>"$work/$name.log" &
  pids+=($!)
  started=""
  for _ in $(seq 1 100); do
    started=$(sed -n 's/^listening on \([0-9.]*:[0-9]*\).*/\1/p' "$work/$name.out" | head -n 1)
    [ -n "$started" ] && return
    sleep 0.1
  done
  fail "emulator $name did not start"
}
start_emulator one КС-1; one=$started
start_emulator two КС-2; two=$started
# The register password: in a file only its owner may read, never on a command line or in a result.
password=Пароль-7rq2
printf '%s\n' "$password" >"$work/password"
chmod 600 "$work/password"
start_emulator three КС-3 --auth digest --password "$password"; three=$started
# A port nothing listens on: the register of a shop that is switched off.
dead=127.0.0.1:$(python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')

# The price list: the registers' own items 1 and 2, item 2 re-priced, and a new item 7; item 3
# stays only in the registers.
"$cli" -a "$one" read |
  awk -F'\t' -v OFS='\t' '
    NR == 3 { $3 = "160" }
    NR < 4 { print }
    END { print 7, "Чай", 5, 1, 1, 1, 0, 0 }' >"$work/prices.tsv"
grep -q $'^2\t.*\t160\t' "$work/prices.tsv" || fail "price list: $(cat "$work/prices.tsv")"
printf 'Код\tНаименование\tЦена\n7\tЧай\t5\n' >"$work/short.tsv"

mkdir -p "$work/collections/ansible_collections/korslenta" "$work/bin"
ln -s "$collection" "$work/collections/ansible_collections/korslenta/register"
ln -s "$cli" "$work/bin/korslenta-cli"

export PATH="$work/bin:$PATH"
export ANSIBLE_COLLECTIONS_PATH="$work/collections" ANSIBLE_COLLECTIONS_SCAN_SYS_PATH=false
export ANSIBLE_HOME="$work/ansible" ANSIBLE_LOCAL_TEMP="$work/ansible/tmp"
export ANSIBLE_REMOTE_TEMP="$work/ansible/remote" ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=false ANSIBLE_PIPELINING=true
export ANSIBLE_CONFIG="$work/ansible.cfg"
: >"$ANSIBLE_CONFIG"

# The modules' documentation is read by Ansible itself.
ansible-doc korslenta.register.plu korslenta.register.state korslenta.register.restore \
  >"$work/doc.txt" 2>&1 || { cat "$work/doc.txt"; fail "ansible-doc"; }

# A shop whose machine is this one.
cat >"$work/shops.yml" <<YAML
shops:
  children:
    shop_one:
      hosts:
        shop:
          ansible_connection: local
      vars:
        registers: ["$one", "$two", "$three"]
        register_password_file: "$work/password"
YAML

cd "$work"
status=0
# -v: every result is printed, so that the search for the password below covers them all.
ansible-playbook -v -i "$work/shops.yml" "$here/fleet.yml" \
  -e "{\"emulators\": [\"$one\", \"$two\", \"$three\"], \"dead\": \"$dead\",
       \"logs\": [\"$work/one.log\", \"$work/two.log\", \"$work/three.log\"]}" \
  -e "prices=$work/prices.tsv price_list=$work/prices.tsv backups=$work/backups" \
  -e "password_file=$work/password short_prices=$work/short.tsv" \
  -e "examples=$collection/examples work_dir=$work/shop" >"$work/play.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/play.out"; fail "ansible-playbook exited $status"; }

# --diff shows each register's plan with the changed price.
for line in "~ код 2: цена: 159.38 -> 160" "+ код 7: новый" "= код 3: есть в РРО, нет в файле"; do
  grep -qF -- "$line" "$work/play.out" || { cat "$work/play.out"; fail "diff lacks: $line"; }
done
if grep -q "$password" "$work/play.out"; then fail "the password is in the output"; fi
# Ansible warns of what it finds amiss in a module (an option like a secret without no_log).
if grep -q "WARNING" "$work/play.out"; then cat "$work/play.out"; fail "warnings"; fi
echo "ansible ok"
