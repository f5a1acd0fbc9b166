#!/usr/bin/python
# -*- coding: utf-8 -*-
# The same price list to every register a managed host reaches, with korslenta-cli write.

from __future__ import annotations

DOCUMENTATION = r"""
module: plu
short_description: Write a price list into the PLU table of network fiscal cash registers
description:
  - Runs C(korslenta-cli write) on the managed host against the registers it reaches, several at
    once, and reports each register's result.
  - By default only the items a register does not hold as they are are sent (C(write --changed)),
    so a second run sends nothing and reports no change.
  - In check mode the tool's dry run reads each register's table and reports what a write would
    send; nothing is sent. With C(--diff) the plan of each register is shown (new items, changed
    fields with the held and the new value, codes only the register holds).
  - No password passes through the module. Give I(password_file), a file on the managed host
    that only its owner may read, or leave the tool to its environment (C(KORSLENTA_PASSWORD)).
extends_documentation_fragment:
  - korslenta.register.cli
  - korslenta.register.cli.backup
options:
  file:
    description:
      - The price list on the managed host (a workbook, CSV or tab-separated file), relative to
        the home directory of the remote user unless absolute.
    type: path
    required: true
  changed_only:
    description: Send only the items the register does not hold as they are (C(write --changed)).
    type: bool
    default: true
  fill:
    description:
      - Values for columns the file lacks, passed to the tool as C(--fill COLUMN=VALUE).
    type: dict
  backup:
    description: A backup of each register's table before the first change is sent.
    type: bool
    default: true
  verify:
    description: Read the table back after the write and compare every item of the file.
    type: bool
    default: false
attributes:
  diff_mode:
    support: full
"""

EXAMPLES = r"""
- name: The shop's price list into every register of the shop
  korslenta.register.plu:
    registers: "{{ shop_registers }}"
    file: /srv/korslenta/prices.xlsx
    password_file: /etc/korslenta/register-password
    keep: 10
"""

RETURN = r"""
registers:
  description: One entry per register, in the order of the addresses.
  returned: always
  type: list
  elements: dict
  contains:
    address: {description: The register's address., type: str}
    serial: {description: Its serial number (null when it gave none)., type: str}
    sent: {description: Rows sent (in check mode, rows a write would send)., type: int}
    skipped: {description: Rows left out because the register holds them as they are., type: int}
    refused: {description: Codes the register refused, each with its error code., type: list}
    backup: {description: The backup written before the change, if any., type: str}
    failed: {description: Whether the register failed., type: bool}
    cause: {description: Why it failed (null when it did not)., type: str}
"""

from ansible_collections.korslenta.register.plugins.module_utils.korslenta_cli import (
    Cli, CliFailure, fail_on_failed, failure_cause, korslenta_module, register_entry,
)


def write_arguments(cli, params, dry_run):
    arguments = ["write", params["file"]]
    if params["changed_only"]:
        arguments.append("--changed")
    for column, value in sorted((params.get("fill") or {}).items()):
        arguments += ["--fill", "%s=%s" % (column, value)]
    if dry_run:
        return arguments + ["--dry-run"]
    if not params["backup"]:
        arguments.append("--no-backup")
    arguments += cli.backup_options()
    if params["verify"]:
        arguments.append("--verify")
    return arguments


def plan_text(plan):
    """The plan of one register as the diff shows it: what is added, what changes, what stays
    only in the register, where the write stops; items left as they are only counted."""
    lines = []
    for item in plan.get("items") or []:
        if item["kind"] == "new":
            lines.append("+ код %s: новый (строка %s)" % (item["code"], item["row"]))
        elif item["kind"] == "changed":
            fields = "; ".join(
                "%s: %s -> %s" % (c["field"], c["old"], c["new"]) for c in item.get("changes") or []
            )
            lines.append("~ код %s: %s" % (item["code"], fields))
    for code in plan.get("heldOnly") or []:
        lines.append("= код %s: есть в РРО, нет в файле (остаётся)" % code)
    not_sent = plan.get("notSent") or {}
    if not_sent.get("rows"):
        lines.append(
            "! строка %s: нет кода, запись останавливается на ней; не будет записано строк: %s"
            % (not_sent["firstRowWithoutCode"], not_sent["rows"])
        )
    totals = plan.get("totals") or {}
    lines.append(
        "  итого: новых %s, изменится %s, без изменений %s, только в РРО %s"
        % (
            totals.get("new", 0),
            totals.get("changed", 0),
            totals.get("unchanged", 0),
            totals.get("heldOnly", 0),
        )
    )
    return "\n".join(lines) + "\n"


def plu_entry(result, sent, skipped):
    return register_entry(
        result,
        serial=result.get("serial"),
        sent=sent,
        skipped=skipped,
        refused=result.get("refusals") or [],
        backup=result.get("backup"),
    )


def planned_entry(plan, changed_only):
    """A register's entry in check mode: what the write would send, by the dry run's plan."""
    items = plan.get("items") or []
    sends = sum(1 for item in items if not (changed_only and item.get("skipped")))
    return plu_entry(plan, sends, len(items) - sends)


def written_entry(result):
    # A full write sends every row it walks.
    return plu_entry(result, result.get("sent", result.get("rows", 0)), result.get("skipped", 0))


def main():
    module = korslenta_module(
        dict(
            file=dict(type="path", required=True),
            changed_only=dict(type="bool", default=True),
            fill=dict(type="dict"),
            backup=dict(type="bool", default=True),
            verify=dict(type="bool", default=False),
        ),
        backups=True,
    )
    params = module.params
    cli = Cli(module)
    try:
        addresses = cli.addresses()
        plans = []
        if module.check_mode or module._diff:
            plans = cli.run_on(write_arguments(cli, params, dry_run=True), addresses)
        if module.check_mode:
            entries = [planned_entry(plan, params["changed_only"]) for plan in plans]
        else:
            results = cli.run_on(write_arguments(cli, params, dry_run=False), addresses)
            entries = [written_entry(result) for result in results]
    except CliFailure as failure:
        module.fail_json(msg=str(failure))

    outcome = dict(changed=any(e["sent"] > 0 for e in entries))
    if module._diff:
        outcome["diff"] = [
            {"prepared": "%s (%s)\n%s" % (plan["address"], plan.get("serial"), plan_text(plan))}
            for plan in plans
            if not failure_cause(plan)
        ]
    fail_on_failed(module, entries, **outcome)
    module.exit_json(registers=entries, **outcome)


if __name__ == "__main__":
    main()
