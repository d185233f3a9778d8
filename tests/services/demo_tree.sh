# Sourced by the demo tests: a copy of scripts/demo.sh and the scripts it runs before the build, in a
# tree of the test's own where setup.sh and start.sh only record that they were called and the
# client is a script the test writes (build/client/Tavrolan). Nothing is installed or built.
# Needs top and run (own_run.sh); sets tree and calls (the file the stubs write their calls to).
tree=$run/tree
calls=$run/calls
mkdir -p "$tree/scripts" "$tree/services" "$tree/build/client"
cp "$top/scripts/demo.sh" "$top/scripts/run-client.py" "$tree/scripts/"
cp "$top/services/check_ports.sh" "$top/services/server_pid.sh" "$tree/services/"
cat > "$tree/scripts/setup.sh" <<STUB
#!/usr/bin/env bash
echo "setup.sh \$*" >> "$calls"
STUB
cat > "$tree/services/start.sh" <<STUB
#!/usr/bin/env bash
echo "start.sh \$*" >> "$calls"
echo "$run/tavrolan.conf"
STUB
: > "$calls"
