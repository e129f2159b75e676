# -*- coding: utf-8 -*-
# Copyright 2026 QUELDBLD team. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.queld.recorder.plugins.plugin_utils.address_default import (
    AddressDefault,
)


class ActionModule(AddressDefault):
    FILE_OPTIONS = ()
