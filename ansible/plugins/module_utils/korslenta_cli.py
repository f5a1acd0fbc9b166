# -*- coding: utf-8 -*-
# Running korslenta-cli on the managed host for the modules of this collection: the options every
# module shares, the command line built from them, and the tool's --json lines read back.
#
# The tool is always asked for JSON (one object per register and line, in the order of the
# addresses); its human text is never read. A password never passes through here: the tool
# reads it from password_file on the managed host.

from __future__ import annotations

import json
import os

from ansible.module_utils.basic import AnsibleModule

# Exit statuses of korslenta-cli.
EXIT_OK = 0
EXIT_REGISTER_FAILED = 1  # a register failed or refused records; for discover: none found
# Any other status (2: the command line or a file it names is not usable) ends the task.

COMMON_ARGUMENTS = dict(
    registers=dict(type="list", elements="str"),
    discover=dict(type="list", elements="str"),
    discover_port=dict(type="int", default=80),
    user=dict(type="str"),
    # A path, not a secret: the password stays in the file on the managed host.
    password_file=dict(type="path", no_log=False),
    jobs=dict(type="int"),
)
# For the modules that change registers, and so back them up first.
BACKUP_ARGUMENTS = dict(
    backup_dir=dict(type="path", default="~/korslenta/backups"),
    keep=dict(type="int"),
)


def korslenta_module(arguments, backups=False):
    """The module with its own arguments beside the common ones (and the backup ones for a module
    that changes registers); one of registers and discover is required."""
    spec = dict(COMMON_ARGUMENTS)
    if backups:
        spec.update(BACKUP_ARGUMENTS)
    spec.update(arguments)
    return AnsibleModule(
        argument_spec=spec,
        mutually_exclusive=[("registers", "discover")],
        required_one_of=[("registers", "discover")],
        supports_check_mode=True,
    )


class CliFailure(Exception):
    """The tool could not run the command at all (usage, unreadable file, no register found)."""


class Cli:
    def __init__(self, module):
        self.module = module
        self.binary = module.get_bin_path("korslenta-cli", required=True)
        self.environment = {"LC_ALL": "C.UTF-8"}  # the tool's texts are Russian
        if module.params.get("backup_dir"):
            # Absolute, so that the backups the tool names can be named back to a restore.
            self.environment["KORSLENTA_BACKUP_DIR"] = os.path.abspath(
                os.path.expanduser(module.params["backup_dir"])
            )

    def _global_options(self):
        params = self.module.params
        options = ["--json"]
        if params.get("user"):
            options += ["--user", params["user"]]
        if params.get("password_file"):
            options += ["--password-file", params["password_file"]]
        if params.get("jobs"):
            options += ["-j", str(params["jobs"])]
        return options

    def backup_options(self):
        keep = self.module.params.get("keep")
        return ["--keep", str(keep)] if keep else []

    def run(self, command):
        """Runs korslenta-cli with the global options and the command's arguments; gives the exit
        status, the JSON objects of standard output and standard error."""
        rc, out, err = self.module.run_command(
            [self.binary] + self._global_options() + command,
            environ_update=self.environment,
            cwd=os.path.expanduser("~"),
        )
        objects = []
        for line in out.splitlines():
            if not line.strip():
                continue
            try:
                record = json.loads(line)
            except ValueError:
                record = None
            if not isinstance(record, dict) or "address" not in record:
                raise CliFailure("korslenta-cli: строка вывода не разобрана: %s" % line)
            objects.append(record)
        return rc, objects, err.strip()

    def addresses(self):
        """The registers the task is for: the given list, or those discover finds in the ranges.
        A device behind a Basic login is left out with a warning: Basic would hand the password
        in clear text to whatever device of the range asks; named in registers, it is served."""
        params = self.module.params
        if params.get("registers") is not None:
            # Without -a the tool would take the address of a prog.ini it finds.
            if not params["registers"]:
                raise CliFailure("список registers пуст")
            # Each once, as the tool serves them: one result per address.
            return list(dict.fromkeys(params["registers"]))
        rc, found, err = self.run(
            ["discover"] + list(params["discover"]) + ["--port", str(params["discover_port"])]
        )
        if rc not in (EXIT_OK, EXIT_REGISTER_FAILED):
            raise CliFailure(err or "korslenta-cli discover: код выхода %d" % rc)
        for device in found:
            if "login" in device:
                self.module.warn(
                    "%s требует вход (%s): не обслуживается по discover, укажите его в registers"
                    % (device["address"], device["login"])
                )
        addresses = [device["address"] for device in found if "login" not in device]
        if not addresses:
            ranges = ", ".join(params["discover"])
            raise CliFailure("в диапазоне %s не найдено ни одного РРО" % ranges)
        return addresses

    def run_on(self, command, addresses):
        """Runs a command on every register; gives the tool's object per register, in the order
        of the addresses. A command the tool refused as a whole raises CliFailure."""
        selection = []
        for address in addresses:
            selection += ["-a", address]
        rc, results, err = self.run(selection + command)
        if rc not in (EXIT_OK, EXIT_REGISTER_FAILED) or not results:
            raise CliFailure(err or "korslenta-cli: код выхода %d" % rc)
        if len(results) != len(addresses):
            raise CliFailure(
                "korslenta-cli: результатов %d на %d РРО" % (len(results), len(addresses))
            )
        return results


def failure_cause(result):
    """Why the tool says a register failed, or None."""
    if result.get("ok", False):
        return None
    return "; ".join(result.get("errors") or []) or "РРО не выполнил команду"


def register_entry(result, **fields):
    """A register's entry in the task's result: its address, the module's fields, and whether it
    failed and why."""
    cause = failure_cause(result)
    entry = {"address": result["address"]}
    entry.update(fields)
    entry.update(failed=cause is not None, cause=cause)
    return entry


def fail_on_failed(module, results, **rest):
    """Fails the task when any register failed, naming each with its cause."""
    failed = [r for r in results if r.get("failed")]
    if failed:
        module.fail_json(
            msg="не выполнено на РРО: "
            + "; ".join("%s (%s)" % (r["address"], r["cause"]) for r in failed),
            registers=results,
            **rest
        )
