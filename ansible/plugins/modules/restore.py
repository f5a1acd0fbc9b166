#!/usr/bin/python
# -*- coding: utf-8 -*-
# Puts a backup back on registers with korslenta-cli restore.

from __future__ import annotations

DOCUMENTATION = r"""
module: restore
short_description: Put a backup of the PLU table back on network fiscal cash registers
description:
  - Runs C(korslenta-cli restore) on the managed host - a backup of the table held now, delete-all,
    a write of the backup's items, a verify - on each register.
  - It replaces everything a register holds, so it runs only with I(confirm=true).
  - In check mode nothing is sent; the task reports the change a restore would make.
  - The task fails when any register failed, naming it with the cause (after delete-all, how many
    items it holds, and where the backup of the replaced table is).
extends_documentation_fragment:
  - korslenta.register.cli
  - korslenta.register.cli.backup
options:
  file:
    description: The backup (an .xlsx workbook as the tool writes them) on the managed host.
    type: path
    required: true
  confirm:
    description: Must be true - the register's table is replaced.
    type: bool
    default: false
attributes:
  diff_mode:
    support: none
"""

EXAMPLES = r"""
- name: Yesterday's table back on the register
  korslenta.register.restore:
    registers: [192.168.0.21]
    file: /home/kassa/korslenta/backups/0123456789-20260115-083000.xlsx
    confirm: true
"""

RETURN = r"""
registers:
  description: One entry per register, in the order of the addresses.
  returned: always
  type: list
  elements: dict
  contains:
    address: {description: The register's address., type: str}
    rows: {description: Rows of the backup written., type: int}
    backup: {description: The backup of the table the restore replaced., type: str}
    items_held:
      description: After a failure past delete-all, the items the register holds (-1 unknown).
      type: int
    failed: {description: Whether the register failed., type: bool}
    cause: {description: Why it failed (null when it did not)., type: str}
"""

from ansible_collections.korslenta.register.plugins.module_utils.korslenta_cli import (
    Cli, CliFailure, fail_on_failed, korslenta_module, register_entry,
)


def main():
    module = korslenta_module(
        dict(file=dict(type="path", required=True), confirm=dict(type="bool", default=False)),
        backups=True,
    )
    params = module.params
    if not params["confirm"]:
        module.fail_json(msg="восстановление заменяет всю таблицу PLU РРО: укажите confirm: true")
    cli = Cli(module)
    try:
        addresses = cli.addresses()
        if module.check_mode:
            module.exit_json(
                changed=bool(addresses), registers=[{"address": a} for a in addresses]
            )
        results = cli.run_on(["restore", params["file"], "--yes"] + cli.backup_options(), addresses)
    except CliFailure as failure:
        module.fail_json(msg=str(failure))
    entries = [
        register_entry(
            result,
            rows=result.get("rows"),
            backup=result.get("backup"),
            items_held=result.get("itemsHeld"),
        )
        for result in results
    ]
    # The table is backed up right before delete-all: from there on the register may hold
    # something else than before.
    changed = any(e["backup"] for e in entries)
    fail_on_failed(module, entries, changed=changed)
    module.exit_json(changed=changed, registers=entries)


if __name__ == "__main__":
    main()
