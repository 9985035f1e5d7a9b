// BaseNode: a node of the browsed world as a script sees it, named by its world and entity IDs.
package vrml;

public abstract class BaseNode {
    // The node's entity: its world's ID, then its own. The browser's natives read both.
    int worldID;
    int entityID;

    protected BaseNode() {
    }

    protected BaseNode(int worldID, int entityID) {
        this.worldID = worldID;
        this.entityID = entityID;
    }

    // The node's type name, such as "Transform".
    public String getType() {
        return Browser.getNodeType(this);
    }

    public Browser getBrowser() {
        return Browser.theBrowser;
    }

    public String toString() {
        return getType();
    }
}
