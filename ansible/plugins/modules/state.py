#!/usr/bin/python
# -*- coding: utf-8 -*-
# Which registers a managed host reaches: model and serial of each, as facts.

from __future__ import annotations

DOCUMENTATION = r"""
module: state
short_description: Model and serial number of network fiscal cash registers, as facts
description:
  - Runs C(korslenta-cli state) on the managed host and sets the fact C(korslenta_registers),
    one entry per register that answered (address, model, serial). Changes nothing.
  - The task fails when a register does not answer, naming it with the cause.
extends_documentation_fragment:
  - korslenta.register.cli
attributes:
  diff_mode:
    support: none
"""

EXAMPLES = r"""
- name: Which registers the shop has
  korslenta.register.state:
    discover: 192.168.0.0/24
- ansible.builtin.debug:
    msg: "{{ korslenta_registers | map(attribute='serial') | list }}"
"""

RETURN = r"""
ansible_facts:
  description: C(korslenta_registers), a list of dicts with address, model and serial.
  returned: always
  type: dict
registers:
  description: One entry per register, in the order of the addresses, with failed and cause.
  returned: always
  type: list
  elements: dict
"""

from ansible_collections.korslenta.register.plugins.module_utils.korslenta_cli import (
    Cli, CliFailure, fail_on_failed, korslenta_module, register_entry,
)


def main():
    module = korslenta_module({})
    cli = Cli(module)
    try:
        results = cli.run_on(["state"], cli.addresses())
    except CliFailure as failure:
        module.fail_json(msg=str(failure))
    entries = [
        register_entry(result, model=result.get("model"), serial=result.get("serial"))
        for result in results
    ]
    facts = {
        "korslenta_registers": [
            {key: e[key] for key in ("address", "model", "serial")}
            for e in entries
            if not e["failed"]
        ]
    }
    fail_on_failed(module, entries, changed=False, ansible_facts=facts)
    module.exit_json(changed=False, registers=entries, ansible_facts=facts)


if __name__ == "__main__":
    main()
