"""What tells the two route scenes apart: their names, the classes of their level controller and
trigger handler, and which levels have a bridge."""


class Mode:
    def __init__(self, mode):
        self.mode = mode
        self.city = mode == "city"
        self.scene = "HolderBus" if self.city else "HolderBusSnow"
        self.holder = "Holder" if self.city else "HolderSnow"
        self.trigger = "PlayerTrigger" if self.city else "PlayerTriggerSnow"
        self.boarding = "thiredpersontrigger" if self.city else "thiredpersontriggerSnow"
        # A bridge on two levels of each mode (planks, tag before, tag after); one over 30 planks. Where
        # each stands is config/routes.json's.
        self.bridges = {1: (10, "level6in", "level6out"), 2: (30, "Carhjhj", "afterkjkjh")} if self.city \
            else {0: (10, "Carhjhj", "afterkjkjh"), 3: (30, "level6in", "level6out")}

    def bridge_segments(self):
        """The segment paths each bridge component swings: BridgeElasticity hears the "Carhjhj" markers,
        BridgeElasticity1 the "level6in" ones."""
        segments = {}
        for k, (count, before, _) in self.bridges.items():
            cls = "BridgeElasticity" if before == "Carhjhj" else "BridgeElasticity1"
            segments[cls] = [f"Levels/Level{k}/Bridge/Segment{i}" for i in range(count)]
        return segments

    def planks(self):
        """{level: planks of its bridge}."""
        return {k: b[0] for k, b in self.bridges.items()}
